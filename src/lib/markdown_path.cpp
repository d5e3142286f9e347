#include "lib/markdown_path.h"

#include <string>

#include "commands/markdown_suffixes.h"
#include "platform/utf8.h"

namespace quillmere_lib {

bool is_markdown_path(std::string_view path) {
  // Full Unicode rules: U+212A KELVIN SIGN lower-cases to "k", for one. A
  // file name that is not UTF-8 gets U+FFFD in this copy only, which leaves
  // an ASCII suffix as it was.
  const std::string lower = quillmere::platform::to_lower_case(path);
  const std::string_view text = lower;
  for (std::string_view suffix : commands::kMarkdownSuffixes) {
    if (text.ends_with(suffix)) return true;
  }
  return false;
}

}  // namespace quillmere_lib
