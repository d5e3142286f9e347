#pragma once
// The Markdown path test of the start-up file and of later launches.
#include <string_view>

namespace quillmere_lib {

// True when the path, fully Unicode lower-cased, ends in one of the Markdown
// suffixes (commands/markdown_suffixes.h). The path itself is not changed.
bool is_markdown_path(std::string_view path);

}  // namespace quillmere_lib
