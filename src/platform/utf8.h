#pragma once
// UTF-8 checks shared by the file read and the path text.
#include <string>
#include <string_view>

namespace quillmere::platform {

// True when `bytes` is well-formed UTF-8: no overlong forms, no surrogates,
// nothing beyond U+10FFFF. NUL bytes are valid.
bool is_valid_utf8(std::string_view bytes);

// `bytes` with each maximal ill-formed sequence replaced by U+FFFD.
std::string to_valid_utf8(std::string_view bytes);

}  // namespace quillmere::platform
