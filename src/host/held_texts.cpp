#include "host/held_texts.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <random>

namespace quillmere::host {
namespace {

bool is_continuation(char byte) { return (static_cast<std::uint8_t>(byte) & 0xC0) == 0x80; }

// 128 bits from the system's random source (std::random_device is the
// kernel's on Linux and the system's on Windows, never a seeded generator).
std::string random_id() {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::random_device source;
  std::string id;
  id.reserve(32);
  for (int word = 0; word < 4; ++word) {
    auto bits = static_cast<std::uint32_t>(source());
    for (int digit = 0; digit < 8; ++digit, bits >>= 4) id += kDigits[bits & 0xF];
  }
  return id;
}

// Length of what `a` and `b` begin with; long equal stretches compared a
// block at a time.
std::size_t common_prefix(std::string_view a, std::string_view b) {
  const std::size_t most = std::min(a.size(), b.size());
  constexpr std::size_t kBlock = 4096;
  std::size_t at = 0;
  while (at + kBlock <= most && std::memcmp(a.data() + at, b.data() + at, kBlock) == 0) {
    at += kBlock;
  }
  while (at < most && a[at] == b[at]) ++at;
  return at;
}

// Length of what `a` and `b` end with, at most `most`.
std::size_t common_suffix(std::string_view a, std::string_view b, std::size_t most) {
  constexpr std::size_t kBlock = 4096;
  std::size_t length = 0;
  while (length + kBlock <= most &&
         std::memcmp(a.data() + a.size() - length - kBlock, b.data() + b.size() - length - kBlock,
                     kBlock) == 0) {
    length += kBlock;
  }
  while (length < most && a[a.size() - 1 - length] == b[b.size() - 1 - length]) ++length;
  return length;
}

// The UTF-16 length of valid UTF-8: one unit for each character, two for
// each beyond the basic plane (a four-byte sequence).
std::size_t utf16_length(std::string_view text) {
  std::size_t units = 0;
  for (const char byte : text) {
    const auto bits = static_cast<std::uint8_t>(byte);
    units +=
        static_cast<std::size_t>((bits & 0xC0) != 0x80) + static_cast<std::size_t>(bits >= 0xF0);
  }
  return units;
}

}  // namespace

std::vector<std::size_t> utf8_part_ends(std::string_view text, std::size_t max_bytes) {
  max_bytes = std::max<std::size_t>(max_bytes, 4);  // room for the longest sequence
  std::vector<std::size_t> ends;
  ends.reserve(text.size() / max_bytes + 1);
  std::size_t at = 0;
  while (at < text.size()) {
    std::size_t end = std::min(text.size(), at + max_bytes);
    // Back to the first byte of the sequence the cut would fall in; a
    // sequence is at most four bytes long, so a part never gets empty.
    std::size_t cut = end;
    while (cut < text.size() && cut > at && is_continuation(text[cut])) --cut;
    if (cut > at) end = cut;
    ends.push_back(end);
    at = end;
  }
  return ends;
}

HeldTexts::HeldTexts(std::size_t part_bytes, std::chrono::milliseconds idle_limit)
    : part_bytes_(part_bytes), idle_limit_(idle_limit) {}

HeldTexts::Ticket HeldTexts::hold(std::shared_ptr<const std::string> text, Clock::time_point now) {
  Held held;
  held.ends = utf8_part_ends(*text, part_bytes_);
  held.taken.assign(held.ends.size(), false);
  held.remaining = held.ends.size();
  held.last_used = now;
  held.text = std::move(text);
  Ticket ticket{random_id(), held.ends.size()};
  while (held_.contains(ticket.id)) ticket.id = random_id();
  if (held.remaining > 0) held_.emplace(ticket.id, std::move(held));
  return ticket;
}

std::optional<HeldTexts::Part> HeldTexts::take(std::string_view id, std::size_t index,
                                               Clock::time_point now) {
  const auto found = held_.find(id);
  if (found == held_.end()) return std::nullopt;
  Held& held = found->second;
  if (index >= held.ends.size() || held.taken[index]) {
    // Not what the bridge's relay ever asks: whoever asks, gets nothing more.
    held_.erase(found);
    return std::nullopt;
  }
  Part part{held.text, index == 0 ? 0 : held.ends[index - 1], held.ends[index]};
  held.taken[index] = true;
  held.last_used = now;
  if (--held.remaining == 0) held_.erase(found);
  return part;
}

void HeldTexts::release_idle(Clock::time_point now) {
  std::erase_if(held_,
                [&](const auto& entry) { return now - entry.second.last_used >= idle_limit_; });
}

void HeldTexts::release_all() { held_.clear(); }

std::optional<HeldTexts::Clock::time_point> HeldTexts::next_release() const {
  std::optional<Clock::time_point> next;
  for (const auto& [id, held] : held_) {
    const auto at = held.last_used + idle_limit_;
    if (!next || at < *next) next = at;
  }
  return next;
}

TextBases::Bases::const_iterator TextBases::find(std::string_view id) const {
  return std::find_if(bases_.begin(), bases_.end(),
                      [&](const auto& entry) { return entry.first == id; });
}

std::optional<TextEdit> TextBases::edit(std::string_view id, std::string_view text) const {
  const auto found = find(id);
  if (found == bases_.end()) return std::nullopt;
  const std::string_view base = *found->second;
  // Both are valid UTF-8, so an end that falls on a character in `text`
  // falls on the same character in `base`.
  std::size_t kept = common_prefix(base, text);
  while (kept > 0 && kept < text.size() && is_continuation(text[kept])) --kept;
  const std::size_t rest = std::min(base.size(), text.size()) - kept;
  std::size_t kept_end = common_suffix(base, text, rest);
  while (kept_end > 0 && is_continuation(text[text.size() - kept_end])) --kept_end;
  const std::string_view inserted = text.substr(kept, text.size() - kept - kept_end);
  if (2 * (kept + kept_end) < text.size() || inserted.size() > kTextPartBytes) return std::nullopt;
  return TextEdit{utf16_length(text.substr(0, kept)),
                  utf16_length(text.substr(text.size() - kept_end)), inserted};
}

std::optional<std::string> TextBases::keep(std::shared_ptr<const std::string> text) {
  if (text->size() > kTextBaseBytes) return std::nullopt;
  std::string id = random_id();
  while (find(id) != bases_.end()) id = random_id();
  bases_.emplace_back(id, std::move(text));
  while (bases_.size() > kTextBasesKept) bases_.pop_front();
  return id;
}

}  // namespace quillmere::host
