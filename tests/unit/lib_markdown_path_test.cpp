// The Markdown suffix test, lower-cased by the full Unicode rules.
#include <gtest/gtest.h>

#include "lib/markdown_path.h"

namespace {

TEST(MarkdownPath, SuffixAfterFullLowerCasing) {
  const struct {
    std::string path;
    bool markdown;
  } cases[] = {
      {"notes.md", true},
      {"notes.mdx", true},
      {"notes.markdown", true},
      {"/home/me/READ ME.MD", true},
      {"Guide.MarkDown", true},
      {"C:\\Docs\\x.MDX", true},
      {".md", true},
      {"dir.md/file.txt", false},
      {"notes.md ", false},
      {"notes.md.txt", false},
      {"notesmd", false},
      {"", false},
      {"notes.mkd", false},
      // U+212A KELVIN SIGN lower-cases to "k": an ASCII-only test misses it.
      {"notes.MAR\xE2\x84\xAA"
       "DOWN",
       true},
      {"\xC3\x9C"
       "bersicht.md",
       true},
      // Bytes that are not UTF-8 before the suffix do not hide it.
      {"caf\xE9.md", true},
      {"caf\xE9", false},
  };
  for (const auto& c : cases)
    EXPECT_EQ(quillmere_lib::is_markdown_path(c.path), c.markdown) << c.path;
}

}  // namespace
