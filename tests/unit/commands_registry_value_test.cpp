/*
 * Checks how UTF-8 text becomes the NUL-terminated UTF-16 units and the little-endian bytes of a
 * REG_SZ value.
 */
#include <gtest/gtest.h>

#include "commands/registry_value.h"

namespace {

using quillmere_lib::commands::to_reg_sz;
using quillmere_lib::commands::to_utf16z;

struct ByteForm {
  const char* text;
  std::u16string units;  // terminator included
  std::vector<std::uint8_t> bytes;
};

// The third row lies outside the basic plane, so its four UTF-8 bytes become a surrogate pair:
// 0xD83D is stored as 3D D8 and 0xDE00 as 00 DE.
TEST(RegistryValue, TextsBecomeNulTerminatedUtf16LowByteFirst) {
  const ByteForm cases[] = {
      {"abc", {u'a', u'b', u'c', 0}, {0x61, 0, 0x62, 0, 0x63, 0, 0, 0}},
      {"", {0}, {0, 0}},
      {"\xF0\x9F\x98\x80", {0xD83D, 0xDE00, 0}, {0x3D, 0xD8, 0x00, 0xDE, 0, 0}},
      // Two- and three-byte forms: e acute and the euro sign.
      {"\xC3\xA9\xE2\x82\xAC", {0x00E9, 0x20AC, 0}, {0xE9, 0x00, 0xAC, 0x20, 0, 0}},
      {"C:\\x y",
       {u'C', u':', u'\\', u'x', u' ', u'y', 0},
       {'C', 0, ':', 0, '\\', 0, 'x', 0, ' ', 0, 'y', 0, 0, 0}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(to_utf16z(c.text), c.units);
    const auto value = to_reg_sz(c.text);
    EXPECT_EQ(value.type, 1u);  // REG_SZ
    EXPECT_EQ(value.bytes, c.bytes);
  }
}

TEST(RegistryValue, TheSizePassedCountsTheTerminator) {
  // Three units and the terminator at two bytes each give 8; an empty text still takes 2.
  EXPECT_EQ(to_reg_sz("abc").bytes.size(), 8u);
  EXPECT_EQ(to_reg_sz("").bytes.size(), 2u);
}

}  // namespace
