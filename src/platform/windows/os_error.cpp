/*
 * Turns a Win32 error code into text by way of system_message, which asks the system, checks the
 * UTF-16 and trims the end. Both public functions use it and differ in the suffix. If no message
 * can be had, the text says why and still names the code.
 */
#include "platform/os_error.h"

#include <windows.h>

#include <cwctype>

#include "platform/windows/wide_text.h"

namespace quillmere::platform {
namespace {

bool is_white_space(wchar_t c) {
  switch (c) {
    case 0x09:
    case 0x0A:
    case 0x0B:
    case 0x0C:
    case 0x0D:
    case 0x20:
    case 0x85:
    case 0xA0:
    case 0x1680:
    case 0x2028:
    case 0x2029:
    case 0x202F:
    case 0x205F:
    case 0x3000:
      return true;
    default:
      // U+2000 to U+200A are the spaces of various widths.
      return c >= 0x2000 && c <= 0x200A;
  }
}

// The system's message, or the text that says why there is none.
struct Message {
  std::string text;
  bool found;
};

Message system_message(int code) {
  const std::string number = std::to_string(code);
  wchar_t buffer[2048];
  // Language 0: the system's own choice of language for the message.
  const DWORD length = ::FormatMessageW(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                                        nullptr, static_cast<DWORD>(code), 0, buffer,
                                        sizeof buffer / sizeof buffer[0], nullptr);
  if (length == 0) {
    // Read before any other call can replace it.
    const DWORD error = ::GetLastError();
    return {
        "OS Error " + number + " (FormatMessageW() returned error " + std::to_string(error) + ")",
        false};
  }
  std::wstring_view message(buffer, length);
  // Checked before trimming; the trimmed text then converts too, since each white-space character
  // is one whole unit and removing it splits no surrogate pair.
  auto text = windows::to_utf8_strict(message);
  if (!text) return {"OS Error " + number + " (FormatMessageW() returned invalid UTF-16)", false};
  while (!message.empty() && is_white_space(message.back())) message.remove_suffix(1);
  return {*windows::to_utf8_strict(message), true};
}

}  // namespace

std::string os_message(int code) { return system_message(code).text; }

std::string os_error_text(int code) {
  Message message = system_message(code);
  // The fallback text already holds the code, so a suffix would repeat it.
  if (!message.found) return std::move(message.text);
  return message.text + " (os error " + std::to_string(code) + ")";
}

}  // namespace quillmere::platform
