// Large text answers held for the bridge: where the parts are cut, and that
// each part is handed out once, to the id it was held under, for a while; and
// the bases of which a text crosses as an edit.
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <set>
#include <string>

#include "host/held_texts.h"
#include "platform/utf8.h"

namespace {

using quillmere::host::HeldTexts;
using quillmere::host::kTextBaseBytes;
using quillmere::host::kTextPartBytes;
using quillmere::host::TextBases;
using quillmere::host::TextEdit;
using quillmere::host::utf8_part_ends;
using namespace std::chrono_literals;

std::vector<std::string> cut(const std::string& text, std::size_t max_bytes) {
  std::vector<std::string> parts;
  std::size_t begin = 0;
  for (const std::size_t end : utf8_part_ends(text, max_bytes)) {
    parts.push_back(text.substr(begin, end - begin));
    begin = end;
  }
  return parts;
}

TEST(Utf8PartEnds, NeverCutsACharacterWhereverItFallsOnALimit) {
  // Characters of two, three and four bytes, each at every offset against
  // the limit, and ASCII around them.
  const std::string characters[] = {"\xC3\xA9", "\xE6\x97\xA5", "\xF0\x9F\x98\x80", "\xE2\x80\xA8"};
  for (const auto& character : characters) {
    for (std::size_t lead = 0; lead < 12; ++lead) {
      std::string text(lead, 'a');
      text.append(character).append("b").append(character).append(character);
      for (const std::size_t limit : {4u, 5u, 6u, 7u, 8u}) {
        SCOPED_TRACE("lead " + std::to_string(lead) + " limit " + std::to_string(limit));
        const auto parts = cut(text, limit);
        std::string joined;
        for (const auto& part : parts) {
          EXPECT_FALSE(part.empty());
          EXPECT_LE(part.size(), limit);
          EXPECT_TRUE(quillmere::platform::is_valid_utf8(part)) << part;
          joined += part;
        }
        EXPECT_EQ(joined, text);
      }
    }
  }
}

TEST(Utf8PartEnds, FillsEachPartUpToTheLimitAndEndsAtTheEnd) {
  const std::string text(10, 'x');
  EXPECT_EQ(utf8_part_ends(text, 4), (std::vector<std::size_t>{4, 8, 10}));
  EXPECT_EQ(utf8_part_ends(text, 10), (std::vector<std::size_t>{10}));
  EXPECT_EQ(utf8_part_ends(text, 100), (std::vector<std::size_t>{10}));
  EXPECT_EQ(utf8_part_ends("", 4), (std::vector<std::size_t>{}));
  // "ab" then a three-byte character across the first limit: the part ends
  // before it, and the next one begins with it.
  EXPECT_EQ(utf8_part_ends("ab\xE6\x97\xA5"
                           "cd",
                           4),
            (std::vector<std::size_t>{2, 6, 7}));
  // A limit below the longest sequence is taken as four bytes.
  EXPECT_EQ(utf8_part_ends("\xF0\x9F\x98\x80\xF0\x9F\x98\x80", 1),
            (std::vector<std::size_t>{4, 8}));
}

class HeldTextsTest : public ::testing::Test {
 protected:
  HeldTexts::Clock::time_point now_{};
  HeldTexts held_{4, 30s};
};

TEST_F(HeldTextsTest, HandsOutEachPartOnceInAnyOrderThenLetsGo) {
  const auto ticket = held_.hold(
      "abcd\xC3\xA9"
      "fgh",
      now_);
  ASSERT_EQ(ticket.parts, 3u);
  EXPECT_EQ(ticket.id.size(), 32u);
  EXPECT_EQ(ticket.id.find_first_not_of("0123456789abcdef"), std::string::npos) << ticket.id;

  const auto last = held_.take(ticket.id, 2, now_);
  ASSERT_TRUE(last);
  EXPECT_EQ(last->bytes(), "h");
  const auto first = held_.take(ticket.id, 0, now_);
  ASSERT_TRUE(first);
  EXPECT_EQ(first->bytes(), "abcd");
  EXPECT_FALSE(held_.empty());
  const auto middle = held_.take(ticket.id, 1, now_);
  ASSERT_TRUE(middle);
  EXPECT_EQ(middle->bytes(),
            "\xC3\xA9"
            "fg");
  // All taken: the text is let go, and what was taken stays readable.
  EXPECT_TRUE(held_.empty());
  EXPECT_FALSE(held_.take(ticket.id, 0, now_));
  EXPECT_EQ(first->bytes(), "abcd");
}

TEST_F(HeldTextsTest, APartAskedForTwiceOrBeyondTheEndLetsTheTextGo) {
  const auto twice = held_.hold("abcdefgh", now_);
  ASSERT_TRUE(held_.take(twice.id, 0, now_));
  EXPECT_FALSE(held_.take(twice.id, 0, now_));
  // The part not yet taken is gone too.
  EXPECT_FALSE(held_.take(twice.id, 1, now_));

  const auto beyond = held_.hold("abcdefgh", now_);
  EXPECT_FALSE(held_.take(beyond.id, 2, now_));
  EXPECT_FALSE(held_.take(beyond.id, 0, now_));
  EXPECT_TRUE(held_.empty());
}

TEST_F(HeldTextsTest, OnlyTheIdItWasHeldUnderReachesAText) {
  const auto one = held_.hold("first text", now_);
  const auto two = held_.hold("second text", now_);
  EXPECT_NE(one.id, two.id);
  EXPECT_FALSE(held_.take("", 0, now_));
  EXPECT_FALSE(held_.take(one.id.substr(0, 31), 0, now_));
  std::string upper = one.id;
  for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  if (upper != one.id) {
    EXPECT_FALSE(held_.take(upper, 0, now_));
  }
  // Failed guesses let nothing go.
  ASSERT_TRUE(held_.take(two.id, 0, now_));
  EXPECT_EQ(held_.take(two.id, 0 + 1, now_)->bytes(), "nd t");
  EXPECT_EQ(held_.take(one.id, 0, now_)->bytes(), "firs");

  std::set<std::string> ids;
  for (int i = 0; i < 200; ++i) ids.insert(held_.hold("x", now_).id);
  EXPECT_EQ(ids.size(), 200u);
}

TEST_F(HeldTextsTest, LetsGoOfATextLeftIdleForTheLimit) {
  const auto idle = held_.hold("abcdefgh", now_);
  const auto busy = held_.hold("abcdefgh", now_);
  EXPECT_EQ(held_.next_release(), now_ + 30s);

  ASSERT_TRUE(held_.take(busy.id, 0, now_ + 20s));
  EXPECT_EQ(held_.next_release(), now_ + 30s);
  held_.release_idle(now_ + 30s - 1ms);
  ASSERT_TRUE(held_.take(idle.id, 0, now_ + 30s - 1ms));
  held_.release_idle(now_ + 50s);  // busy's last part was asked for at 20 s
  EXPECT_FALSE(held_.take(busy.id, 1, now_ + 50s));
  EXPECT_EQ(held_.next_release(), now_ + 60s - 1ms);
  held_.release_idle(now_ + 60s);
  EXPECT_FALSE(held_.take(idle.id, 1, now_ + 60s));
  EXPECT_TRUE(held_.empty());
  EXPECT_EQ(held_.next_release(), std::nullopt);
}

TEST_F(HeldTextsTest, ReleaseAllAndEmptyTexts) {
  const auto ticket = held_.hold("abcdefgh", now_);
  held_.release_all();
  EXPECT_FALSE(held_.take(ticket.id, 0, now_));
  // An empty text has no part to ask for and is not kept.
  const auto empty = held_.hold("", now_);
  EXPECT_EQ(empty.parts, 0u);
  EXPECT_TRUE(held_.empty());
}

std::shared_ptr<const std::string> shared(std::string text) {
  return std::make_shared<const std::string>(std::move(text));
}

// The text that `edit` makes of `base`, as the page's relay makes it.
std::u16string applied(const std::string& base, const TextEdit& edit) {
  const std::u16string units = quillmere::platform::utf8_to_utf16(base);
  return units.substr(0, edit.kept) + quillmere::platform::utf8_to_utf16(edit.inserted) +
         units.substr(units.size() - edit.kept_end);
}

TEST(TextBases, AnEditKeepsWholeCharactersAtBothEnds) {
  struct Case {
    const char* what;
    std::string base;
    std::string text;
    std::optional<TextEdit> edit;  // in UTF-16 units
  };
  const std::string tail(40, 't');
  const Case cases[] = {
      {"the same text", "abcdef", "abcdef", TextEdit{6, 0, ""}},
      {"a word put in", "hello " + tail, "hello big " + tail, TextEdit{6, 40, "big "}},
      {"a word taken out", "hello big " + tail, "hello " + tail, TextEdit{6, 40, ""}},
      // é and è share their first byte, 日 and 旦 their first two, 😀 and 😃
      // their first three: the edit begins at the character.
      {"two-byte characters", "caf\xC3\xA9" + tail, "caf\xC3\xA8" + tail,
       TextEdit{3, 40, "\xC3\xA8"}},
      {"three-byte characters", "\xE6\x97\xA5" + tail, "\xE6\x97\xA6" + tail,
       TextEdit{0, 40, "\xE6\x97\xA6"}},
      {"four-byte characters, two units each", "\xF0\x9F\x98\x80\xF0\x9F\x98\x80" + tail,
       "\xF0\x9F\x98\x80\xF0\x9F\x98\x83" + tail, TextEdit{2, 40, "\xF0\x9F\x98\x83"}},
      // © and é share their last byte: the kept end begins after it.
      {"characters that end alike", tail + "\xC2\xA9", tail + "\xC3\xA9",
       TextEdit{40, 0, "\xC3\xA9"}},
      {"a character repeated across the edit", tail + "\xC3\xA9\xC3\xA9",
       tail + "\xC3\xA9\xC3\xA9\xC3\xA9", TextEdit{42, 0, "\xC3\xA9"}},
      {"to nothing", "abc", "", TextEdit{0, 0, ""}},
      {"from nothing", "", "abc", std::nullopt},
      {"less than half kept", "abcdefgh", "abcXYZWV", std::nullopt},
      {"half kept", "abcdefgh", "abcdWXYZ", TextEdit{4, 0, "WXYZ"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TextBases bases;
    const auto id = bases.keep(shared(c.base));
    ASSERT_TRUE(id);
    const auto edit = bases.edit(*id, c.text);
    EXPECT_EQ(edit, c.edit);
    if (edit) {
      EXPECT_EQ(applied(c.base, *edit), quillmere::platform::utf8_to_utf16(c.text));
    }
  }
}

TEST(TextBases, TheRelayMustNameABaseStillKept) {
  TextBases bases;
  const auto first = bases.keep(shared("first version of the text"));
  const auto second = bases.keep(shared("second version of the text"));
  ASSERT_TRUE(first && second);
  EXPECT_NE(*first, *second);
  EXPECT_TRUE(bases.edit(*first, "first version of the text, edited"));
  std::string guessed = *first;
  guessed.back() = guessed.back() == '0' ? '1' : '0';
  for (const std::string& id : {guessed, first->substr(0, 16), std::string()}) {
    EXPECT_FALSE(bases.edit(id, "first version of the text, edited")) << id;
  }
  // A third lets the first go.
  const auto third = bases.keep(shared("third version of the text"));
  EXPECT_FALSE(bases.edit(*first, "first version of the text, edited"));
  EXPECT_TRUE(bases.edit(*second, "second version of the text, edited"));
  EXPECT_TRUE(bases.edit(*third, "third version of the text, edited"));
  bases.clear();
  EXPECT_FALSE(bases.edit(*third, "third version of the text, edited"));
}

TEST(TextBases, BoundsWhatIsKeptAndWhatAnEditInserts) {
  TextBases bases;
  EXPECT_TRUE(bases.keep(shared(std::string(kTextBaseBytes, 'a'))));
  EXPECT_FALSE(bases.keep(shared(std::string(kTextBaseBytes + 1, 'a'))));
  // Most of a large text kept, but more than a part's worth put in: whole.
  std::string base(4 * kTextPartBytes, 'a');
  const auto id = bases.keep(shared(base));
  ASSERT_TRUE(id);
  std::string text = base;
  text.replace(kTextPartBytes, kTextPartBytes + 1, kTextPartBytes + 1, 'b');
  EXPECT_FALSE(bases.edit(*id, text));
  text[kTextPartBytes] = 'a';
  const auto edit = bases.edit(*id, text);
  ASSERT_TRUE(edit);
  EXPECT_EQ(edit->inserted.size(), kTextPartBytes);
}

}  // namespace
