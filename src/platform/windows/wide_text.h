#pragma once
// Conversions between the UTF-8 texts of the program and the UTF-16 texts of
// the wide-character Win32 calls.
#include <optional>
#include <string>
#include <string_view>

namespace quillmere::platform::windows {

// UTF-8 to UTF-16; an ill-formed sequence becomes U+FFFD.
std::wstring to_wide(std::string_view text);

// UTF-16 to UTF-8 with every unpaired surrogate replaced by U+FFFD, nothing
// else changed: the form of native paths turned into text.
std::string to_utf8_lossy(std::wstring_view text);

// UTF-16 to UTF-8, or nothing when the text holds an unpaired surrogate.
std::optional<std::string> to_utf8_strict(std::wstring_view text);

}  // namespace quillmere::platform::windows
