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
  Ticket hold(std::string text, Clock::time_point now);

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

}  // namespace quillmere::host
