#pragma once
#include <array>
#include <string_view>

// The suffixes that name a Markdown document, matched against the lower-cased path.
inline constexpr std::array<std::string_view, 3> kMarkdownSuffixes{".md", ".mdx", ".markdown"};
