#include "platform/windows/wide_text.h"

#include "platform/utf8.h"

namespace quillmere::platform::windows {

// wchar_t holds one UTF-16 unit here, so the texts pass unit for unit.
static_assert(sizeof(wchar_t) == sizeof(char16_t));

std::wstring to_wide(std::string_view text) {
  const std::u16string units = utf8_to_utf16(text);
  return std::wstring(units.begin(), units.end());
}

std::string to_utf8_lossy(std::wstring_view text) {
  return utf16_to_utf8_lossy(std::u16string(text.begin(), text.end()));
}

std::optional<std::string> to_utf8_strict(std::wstring_view text) {
  return utf16_to_utf8_strict(std::u16string(text.begin(), text.end()));
}

}  // namespace quillmere::platform::windows
