// UTF-8 validity and the U+FFFD replacement of ill-formed sequences.
#include <gtest/gtest.h>

#include "platform/utf8.h"

namespace {

using quillmere::platform::is_valid_utf8;
using quillmere::platform::to_valid_utf8;

const std::string fffd = "\xEF\xBF\xBD";

TEST(Utf8, ValidityTable) {
  const struct {
    const char* what;
    std::string bytes;
    bool valid;
  } cases[] = {
      {"empty", "", true},
      {"ASCII longer than a word", "plain ASCII text, longer than eight bytes", true},
      {"NUL is a character", std::string("a\0b", 3), true},
      {"two to four bytes", "\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80", true},
      {"byte-order mark", "\xEF\xBB\xBFx", true},
      {"highest code point", "\xF4\x8F\xBF\xBF", true},
      {"Latin-1 accent", "caf\xE9 au lait", false},
      {"UTF-16 byte-order mark", "\xFF\xFEh\0", false},
      {"overlong slash", "\xC0\xAF", false},
      {"overlong three bytes", "\xE0\x80\xAF", false},
      {"surrogate", "\xED\xA0\x80", false},
      {"beyond U+10FFFF", "\xF4\x90\x80\x80", false},
      {"truncated at the end", "abcdefgh\xE2\x82", false},
      {"lone continuation after ASCII run", "abcdefghij\x80", false},
  };
  for (const auto& c : cases) EXPECT_EQ(is_valid_utf8(c.bytes), c.valid) << c.what;
}

TEST(Utf8, ReplacesEachMaximalIllFormedPrefixOnce) {
  EXPECT_EQ(to_valid_utf8("ok \xC3\xA9"), "ok \xC3\xA9");
  EXPECT_EQ(to_valid_utf8("caf\xE9"), "caf" + fffd);
  // A valid start cut short is one replacement; the byte after it stays.
  EXPECT_EQ(to_valid_utf8("\xE2\x82"
                          "A"),
            fffd + "A");
  // Bytes that can never start or continue a sequence count one by one.
  EXPECT_EQ(to_valid_utf8("\xC0\xAF"), fffd + fffd);
  EXPECT_EQ(to_valid_utf8("\xED\xA0\x80"), fffd + fffd + fffd);
}

}  // namespace
