#pragma once
// The suffixes that make a path a Markdown document, in this order: the
// start-up file test, the registration and the open dialog's filter all take
// them from here. The page keeps its own copy, and one of its tests reads
// this file and compares.
#include <array>
#include <string_view>

namespace quillmere_lib::commands {

inline constexpr std::array<std::string_view, 3> kMarkdownSuffixes = {".md", ".mdx", ".markdown"};

}  // namespace quillmere_lib::commands
