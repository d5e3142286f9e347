#pragma once
// Large text answers (a whole document) held for the bridge to hand over
// part by part. Handed over as one value, a document costs the web view one
// huge conversion, copy and message after another, each in fresh memory of
// its own, all on the main thread at once; in parts of kTextPartBytes the
// same memory serves part after part while the page's side takes in the
// parts before, and the page's side joins them into one string once.
//
// A held text is known by an id that nobody can guess; each of its parts is
// handed out once; the text is let go once its last part is taken, as soon
// as a part is asked for twice or beyond its end, or after a while without
// any part taken.
#include <chrono>
#include <cstddef>
#include <deque>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quillmere::host {

// The most bytes of one part; a text of this size or less is answered whole.
inline constexpr std::size_t kTextPartBytes = std::size_t{1} << 20;

// How long a held text waits for its next part to be asked for.
inline constexpr std::chrono::milliseconds kHeldTextIdleLimit = std::chrono::seconds(30);

// The end offsets of `text`'s parts, in order, the last one text.size(): each
// part holds at most `max_bytes` (at least 4) and whole UTF-8 sequences only,
// so that each is valid UTF-8 on its own when `text` is. No part is empty; an
// empty text has none.
std::vector<std::size_t> utf8_part_ends(std::string_view text, std::size_t max_bytes);

// Main thread only (not synchronised).
class HeldTexts {
 public:
  using Clock = std::chrono::steady_clock;

  struct Ticket {
    std::string id;  // 32 lower-case hex digits, 128 random bits
    std::size_t parts = 0;
  };

  // One part: bytes() stays valid as long as the part is kept, whatever
  // happens to the store.
  struct Part {
    std::shared_ptr<const std::string> text;
    std::size_t begin = 0;
    std::size_t end = 0;
    [[nodiscard]] std::string_view bytes() const {
      return std::string_view(*text).substr(begin, end - begin);
    }
  };

  explicit HeldTexts(std::size_t part_bytes = kTextPartBytes,
                     std::chrono::milliseconds idle_limit = kHeldTextIdleLimit);

  // Holds `text` (valid UTF-8) and tells how to ask for its parts.
  Ticket hold(std::shared_ptr<const std::string> text, Clock::time_point now);
  Ticket hold(std::string text, Clock::time_point now) {
    return hold(std::make_shared<const std::string>(std::move(text)), now);
  }

  // Part `index` of the text held as `id`, once. Nothing for an unknown (or
  // let go) id; a part already taken or beyond the end lets the text go.
  std::optional<Part> take(std::string_view id, std::size_t index, Clock::time_point now);

  // Lets go of the texts whose last part was taken (or that were held) more
  // than the idle limit before `now`.
  void release_idle(Clock::time_point now);
  void release_all();

  [[nodiscard]] bool empty() const { return held_.empty(); }
  // When release_idle() next has something to let go.
  [[nodiscard]] std::optional<Clock::time_point> next_release() const;

 private:
  struct Held {
    std::shared_ptr<const std::string> text;
    std::vector<std::size_t> ends;
    std::vector<bool> taken;
    std::size_t remaining = 0;
    Clock::time_point last_used;
  };

  std::size_t part_bytes_;
  std::chrono::milliseconds idle_limit_;
  std::map<std::string, Held, std::less<>> held_;
};

// The largest text kept as a base, and how many are kept (see TextBases).
inline constexpr std::size_t kTextBaseBytes = std::size_t{16} << 20;
inline constexpr std::size_t kTextBasesKept = 2;

// A text as the edit of another, in UTF-16 units as the page's strings count
// them: the first `kept` units of the other, then `inserted`, then its last
// `kept_end` units.
struct TextEdit {
  std::size_t kept = 0;
  std::size_t kept_end = 0;
  std::string_view inserted;
  bool operator==(const TextEdit&) const = default;
};

// The latest text answers, which the relay keeps too, each known by an id
// as hard to guess as a held text's. A document read again after a save then
// crosses as the edit of the text it was before: the bytes that changed
// instead of the whole document, which costs the web view a conversion, a
// copy and a message of its whole size on either side. The relay names the
// base it holds with each call; two are kept, as the next call may go out
// before the answer to the one before it is in.
//
// Main thread only (not synchronised).
class TextBases {
 public:
  // `text` (valid UTF-8) as the edit of the base known as `id`: nothing when
  // no such base is kept, when the edit would keep less than half of `text`,
  // or when what it inserts would take more than one part.
  [[nodiscard]] std::optional<TextEdit> edit(std::string_view id, std::string_view text) const;

  // Keeps `text`, the oldest base going when there would be more than
  // kTextBasesKept; its id, or nothing when it is larger than kTextBaseBytes.
  std::optional<std::string> keep(std::shared_ptr<const std::string> text);

  void clear() { bases_.clear(); }

 private:
  using Bases = std::deque<std::pair<std::string, std::shared_ptr<const std::string>>>;
  [[nodiscard]] Bases::const_iterator find(std::string_view id) const;

  Bases bases_;
};

}  // namespace quillmere::host
