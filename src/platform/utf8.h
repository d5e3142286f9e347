#pragma once
// UTF-8 checks shared by the file read and the path text, the UTF-16
// conversions that the wide-character calls of both systems need, and
// Unicode lower-casing.
#include <optional>
#include <string>
#include <string_view>

namespace quillmere::platform {

// True when `bytes` is well-formed UTF-8: no overlong forms, no surrogates,
// nothing beyond U+10FFFF. NUL bytes are valid.
bool is_valid_utf8(std::string_view bytes);

// `bytes` with each maximal ill-formed sequence replaced by U+FFFD.
std::string to_valid_utf8(std::string_view bytes);

// UTF-8 to UTF-16; each maximal ill-formed sequence becomes U+FFFD.
std::u16string utf8_to_utf16(std::string_view text);

// UTF-16 to UTF-8 with every unpaired surrogate replaced by U+FFFD, nothing
// else changed.
std::string utf16_to_utf8_lossy(std::u16string_view units);

// UTF-16 to UTF-8, or nothing when `units` holds an unpaired surrogate.
std::optional<std::string> utf16_to_utf8_strict(std::u16string_view units);

// `text` lower-cased by Unicode's rules, code point by code point (not ASCII
// only, and the same in every locale: U+212A KELVIN SIGN becomes "k"); each
// maximal ill-formed sequence becomes U+FFFD first.
std::string to_lower_case(std::string_view text);

// One code point lower-cased, by the system's Unicode tables.
char32_t lower_case_code_point(char32_t c);

}  // namespace quillmere::platform
