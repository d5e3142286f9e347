// The one JSON writer: exactly which characters are escaped, and how.
#include <gtest/gtest.h>

#include "host/json_text.h"

namespace {

namespace json = quillmere::host::json;

struct Case {
  const char* what;
  // A std::string rather than a C string, because one input starts with a NUL byte and needs its
  // length of 4 given.
  std::string text;
  std::string expected;
};

TEST(JsonText, EscapesOnlyQuoteBackslashAndControlCharacters) {
  // The literals in the last row are split before "caf" because a hex escape takes in every hex
  // digit that follows: "\xBFcaf" would be read as one oversized escape.
  const Case cases[] = {
      {"empty", "", R"("")"},
      {"quote and backslash", R"(a"b\c)", R"("a\"b\\c")"},
      {"short forms", "\b\t\n\f\r", R"("\b\t\n\f\r")"},
      {"other controls in lower-case hex", std::string("\x00\x01\x1b\x1f", 4),
       R"("\u0000\u0001\u001b\u001f")"},
      {"slash and DEL copied", "a/b\x7f", "\"a/b\x7f\""},
      {"CR LF of a document", "line\r\nnext", R"("line\r\nnext")"},
      {"Windows path", R"(C:\Users\docs\a.md)", R"("C:\\Users\\docs\\a.md")"},
      {"beyond ASCII copied as UTF-8",
       "\xEF\xBB\xBF"
       "caf\xC3\xA9 \xE2\x80\xA8 \xF0\x9F\x98\x80",
       "\"\xEF\xBB\xBF"
       "caf\xC3\xA9 \xE2\x80\xA8 \xF0\x9F\x98\x80\""},
  };
  for (const auto& c : cases) EXPECT_EQ(json::string(c.text), c.expected) << c.what;
}

TEST(JsonText, AppendsAfterExistingText) {
  // The opening bracket must survive both calls, which shows that append_string adds to the text
  // and does not replace it. An empty string still adds its two quotes.
  std::string out = "[";
  json::append_string(out, "x\"");
  out += ",";
  json::append_string(out, "");
  EXPECT_EQ(out, R"(["x\"","")");
  EXPECT_EQ(json::kNull, "null");
}

}  // namespace
