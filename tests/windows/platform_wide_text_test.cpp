// Native texts to UTF-8: the path form replaces unpaired surrogates, the
// strict form refuses them.
#include "platform/windows/wide_text.h"
#include "test_runner.h"

namespace {

using namespace quillmere::platform::windows;

TEST_CASE(path_text_replaces_unpaired_surrogates_only) {
  // D83D and DE00 form a valid pair, U+1F600, and must become one four-byte sequence rather than
  // two replacements.
  const std::wstring pair = {L'a', wchar_t(0xD83D), wchar_t(0xDE00)};
  CHECK_EQ(to_utf8_lossy(pair), std::string("a\xF0\x9F\x98\x80"));
  // The high surrogate is followed by a full stop, not a low one. Only that unit becomes U+FFFD
  // (EF BF BD), and the full stop must not be swallowed with it.
  const std::wstring lone_high = {L'C', L':', L'\\', wchar_t(0xD800), L'.', L'e'};
  CHECK_EQ(to_utf8_lossy(lone_high), std::string("C:\\\xEF\xBF\xBD.e"));
  const std::wstring lone_low_at_end = {L'x', wchar_t(0xDC00)};
  CHECK_EQ(to_utf8_lossy(lone_low_at_end), std::string("x\xEF\xBF\xBD"));
  // The strict form gives no text at all here.
  CHECK(!to_utf8_strict(lone_high));
  CHECK_EQ(to_utf8_strict(pair).value_or(""), std::string("a\xF0\x9F\x98\x80"));
}

TEST_CASE(utf8_paths_become_utf16) {
  CHECK(to_wide("C:\\d\xC3\xA9j\xC3\xA0\\\xF0\x9F\x98\x80.md") ==
        (std::wstring{L'C', L':', L'\\', L'd', wchar_t(0xE9), L'j', wchar_t(0xE0), L'\\',
                      wchar_t(0xD83D), wchar_t(0xDE00), L'.', L'm', L'd'}));
}

}  // namespace
