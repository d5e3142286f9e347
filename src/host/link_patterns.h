#pragma once
// Which link targets the shell service and the URL opener agree to hand to the
// system. Both are the only gate between a clicked link and a launched program.
#include <string_view>

namespace quillmere::host {

// The shell's own rule: mailto:, tel:, http:// or https://, then a word
// character, then at least one more character.
bool shell_accepts_target(std::string_view target);

// `pattern` where '*' stands for any run of characters (also none); every other
// character matches itself, letter case included.
bool glob_matches(std::string_view pattern, std::string_view text);

}  // namespace quillmere::host
