// The operating system's text for an error code, on Windows.
#include <windows.h>

#include <cwctype>

#include "platform/os_error.h"
#include "test_runner.h"

namespace {

using quillmere::platform::os_error_text;
using quillmere::platform::os_message;

// The system's own message table, as FormatMessageW gives it.
std::wstring system_message(DWORD code) {
  wchar_t buffer[2048];
  const DWORD length = ::FormatMessageW(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                                        nullptr, code, 0, buffer, 2048, nullptr);
  return std::wstring(buffer, length);
}

TEST_CASE(os_error_text_is_the_system_message_without_trailing_space) {
  for (DWORD code : {2u, 3u, 5u, 32u}) {
    std::wstring message = system_message(code);
    REQUIRE(!message.empty());
    // The table's messages end in a line break, which the text drops.
    CHECK(message.back() == L'\n');
    while (!message.empty() && std::iswspace(message.back())) message.pop_back();
    const std::string bare(message.begin(), message.end());
    CHECK_EQ(os_message(static_cast<int>(code)), bare);
    CHECK_EQ(os_error_text(static_cast<int>(code)),
             bare + " (os error " + std::to_string(code) + ")");
  }
}

TEST_CASE(os_error_text_without_a_message_names_the_failed_lookup) {
  // No message exists for this code; FormatMessageW fails with
  // ERROR_MR_MID_NOT_FOUND (317).
  CHECK_EQ(os_error_text(0x3FFFFFFF),
           std::string("OS Error 1073741823 (FormatMessageW() returned error 317)"));
  CHECK_EQ(os_message(0x3FFFFFFF),
           std::string("OS Error 1073741823 (FormatMessageW() returned error 317)"));
}

}  // namespace
