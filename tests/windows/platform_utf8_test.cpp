// Unicode lower-casing by the system's tables on Windows.
#include "platform/utf8.h"
#include "test_runner.h"

namespace {

using quillmere::platform::to_lower_case;

TEST_CASE(lower_casing_follows_unicode_not_ascii_alone) {
  CHECK_EQ(to_lower_case("READ Me.MD"), std::string("read me.md"));
  // The literal is split because B and E are hex digits and would be taken into the \x9C escape.
  CHECK_EQ(to_lower_case("\xC3\x9C"
                         "BER"),
           std::string("\xC3\xBC"
                       "ber"));
  // U+212A KELVIN SIGN
  CHECK_EQ(to_lower_case("MAR\xE2\x84\xAA"), std::string("mark"));
  CHECK_EQ(to_lower_case("\xF0\x90\x90\x80"), std::string("\xF0\x90\x90\xA8"));
  // The lone E9 is invalid UTF-8 and becomes U+FFFD, while the rest is still lower-cased.
  CHECK_EQ(to_lower_case("CAF\xE9.MD"), std::string("caf\xEF\xBF\xBD.md"));
}

}  // namespace
