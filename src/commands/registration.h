#pragma once
// Per-user registration as the handler of .md, .mdx and .markdown.
#include <optional>
#include <string>

namespace quillmere_lib::commands {

// Nothing on success, else the failing step's text followed by the operating
// system's error text.
std::optional<std::string> register_file_associations();

}  // namespace quillmere_lib::commands
