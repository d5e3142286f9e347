// UTF-8 validity, the U+FFFD replacement of ill-formed sequences, and the
// conversions to and from UTF-16, and the lower-casing.
#include <gtest/gtest.h>

#include "platform/utf8.h"

namespace {

using quillmere::platform::is_valid_utf8;
using quillmere::platform::to_lower_case;
using quillmere::platform::to_valid_utf8;
using quillmere::platform::utf16_to_utf8_lossy;
using quillmere::platform::utf16_to_utf8_strict;
using quillmere::platform::utf8_to_utf16;

// Feeds tables of byte strings and UTF-16 units through the validity check, the repair, both
// UTF-16 directions and the lower-casing, and compares each answer with exact bytes. kFffd holds
// the three UTF-8 bytes of U+FFFD and is shared by the expectations of the tests below the
// validity table. The lossy conversions, the repair and the lower-casing substitute it for bad
// input, whereas the strict conversion gives no value.
const std::string kFffd = "\xEF\xBF\xBD";

TEST(Utf8, ValidityTable) {
  const struct {
    const char* what;
    // A std::string because some rows hold a NUL: they pass an explicit length, while a plain
    // pointer would end at the NUL.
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
      {"UTF-16 byte-order mark", std::string("\xFF\xFEh\0", 4), false},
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
  EXPECT_EQ(to_valid_utf8("caf\xE9"), "caf" + kFffd);
  // A valid start cut short is one replacement; the byte after it stays.
  EXPECT_EQ(to_valid_utf8("\xE2\x82"
                          "A"),
            kFffd + "A");
  // Bytes that can never start or continue a sequence count one by one.
  EXPECT_EQ(to_valid_utf8("\xC0\xAF"), kFffd + kFffd);
  // After ED only 80 to 9F may follow, so A0 does not extend the prefix: ED, A0 and 80 each become
  // one replacement, three in all.
  EXPECT_EQ(to_valid_utf8("\xED\xA0\x80"), kFffd + kFffd + kFffd);
}

TEST(Utf8, Utf16ConversionsReplaceOrRefuseUnpairedSurrogates) {
  const struct {
    const char* what;
    std::u16string units;
    std::string lossy;
    bool strict_ok;
  } cases[] = {
      {"empty", u"", "", true},
      {"one to three bytes", u"a\u00E9\u20AC", "a\xC3\xA9\xE2\x82\xAC", true},
      {"surrogate pair", {u'a', 0xD83D, 0xDE00}, "a\xF0\x9F\x98\x80", true},
      {"lone high in the middle", {u'C', 0xD800, u'e'}, "C" + kFffd + "e", false},
      {"lone low at the end", {u'x', 0xDC00}, "x" + kFffd, false},
      {"low before high", {0xDE00, 0xD83D}, kFffd + kFffd, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(utf16_to_utf8_lossy(c.units), c.lossy);
    const auto strict = utf16_to_utf8_strict(c.units);
    EXPECT_EQ(strict.has_value(), c.strict_ok);
    // Only rows the strict conversion accepts can make the round trip; a replaced surrogate would
    // come back as U+FFFD and not as the original unit.
    if (strict) {
      EXPECT_EQ(*strict, c.lossy);
      EXPECT_EQ(utf8_to_utf16(c.lossy), c.units);
    }
  }
  // Ill-formed UTF-8 arrives as U+FFFD, one per maximal ill-formed prefix.
  EXPECT_EQ(utf8_to_utf16("caf\xE9 \xE2\x82"), u"caf\uFFFD \uFFFD");
}

// Lower-casing can change the byte count: KELVIN SIGN takes three bytes and its lower case k just
// one.
TEST(Utf8, LowerCasingFollowsUnicodeNotTheLocale) {
  const struct {
    const char* what;
    std::string text;
    std::string lowered;
  } cases[] = {
      {"ASCII", "READ Me.MD", "read me.md"},
      {"Latin letters beyond ASCII",
       "\xC3\x9C"
       "BER",
       "\xC3\xBC"
       "ber"},
      {"KELVIN SIGN becomes k", "MAR\xE2\x84\xAA", "mark"},
      {"Greek and Cyrillic", "\xCE\xA3\xD0\x96", "\xCF\x83\xD0\xB6"},
      {"beyond the first plane", "\xF0\x90\x90\x80", "\xF0\x90\x90\xA8"},
      {"digits, marks and lower case stay", "a1-\xC3\xA9", "a1-\xC3\xA9"},
      {"ill-formed bytes become U+FFFD", "CAF\xE9.MD", "caf" + kFffd + ".md"},
  };
  for (const auto& c : cases) EXPECT_EQ(to_lower_case(c.text), c.lowered) << c.what;
}

}  // namespace
