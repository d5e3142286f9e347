/*
 * Checks, repairs and converts text around one scanner, sequence_length, which gives the length of
 * a well-formed sequence or the number of bytes to skip. Checking stops at the first ill-formed
 * sequence, while repair writes U+FFFD and goes on. utf8_to_utf16 and to_lower_case repair first,
 * so their decoding loops need no bounds or range checks. append_utf8 encodes the results of both
 * UTF-16 decoding and lower-casing.
 */
#include "platform/utf8.h"

#include <cstdint>
#include <cstring>

namespace quillmere::platform {
namespace {

// Length of the well-formed sequence starting at `i`, or 0 when none starts
// there; `bad` is then the length of the longest prefix of a well-formed
// sequence found there (at least 1).
std::size_t sequence_length(std::string_view s, std::size_t i, std::size_t& bad) {
  const auto byte = [&](std::size_t k) { return static_cast<std::uint8_t>(s[k]); };
  const std::uint8_t b0 = byte(i);
  bad = 1;
  if (b0 < 0x80) return 1;
  std::size_t need;
  // E0 80 would encode a value below U+0800, so after E0 the second byte starts at A0; ED A0 would
  // begin U+D800, so after ED it ends at 9F.
  std::uint8_t lo = 0x80, hi = 0xBF;  // allowed range of the second byte
  if (b0 >= 0xC2 && b0 <= 0xDF) {
    need = 2;
  } else if (b0 >= 0xE0 && b0 <= 0xEF) {
    need = 3;
    if (b0 == 0xE0) lo = 0xA0;  // overlong
    if (b0 == 0xED) hi = 0x9F;  // surrogates
  } else if (b0 >= 0xF0 && b0 <= 0xF4) {
    need = 4;
    if (b0 == 0xF0) lo = 0x90;  // overlong
    if (b0 == 0xF4) hi = 0x8F;  // beyond U+10FFFF
  } else {
    return 0;
  }
  for (std::size_t k = 1; k < need; ++k) {
    // Text cut short: for E2 82 at the end, k = 1 passes and sets bad to 2, then k = 2 runs out,
    // so one replacement covers both bytes.
    if (i + k >= s.size()) return 0;
    const std::uint8_t b = byte(i + k);
    const bool ok = k == 1 ? (b >= lo && b <= hi) : (b >= 0x80 && b <= 0xBF);
    if (!ok) return 0;
    bad = k + 1;
  }
  return need;
}

// Writes the shortest form, six bits per trailing byte: U+20AC becomes E2 82 AC. The value is not
// checked, so callers must not pass a surrogate or anything beyond U+10FFFF.
void append_utf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out.push_back(static_cast<char>(c));
  } else if (c < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (c >> 6)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  } else if (c < 0x10000) {
    out.push_back(static_cast<char>(0xE0 | (c >> 12)));
    out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | (c >> 18)));
    out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  }
}

// Decodes UTF-16; `lossy` replaces unpaired surrogates, otherwise they fail.
std::optional<std::string> decode_utf16(std::u16string_view units, bool lossy) {
  std::string out;
  out.reserve(units.size());
  for (std::size_t i = 0; i < units.size(); ++i) {
    char32_t c = units[i];
    // Whole pairs are taken first, so a surrogate that reaches the next branch has no partner.
    if (c >= 0xD800 && c <= 0xDBFF && i + 1 < units.size() && units[i + 1] >= 0xDC00 &&
        units[i + 1] <= 0xDFFF) {
      // Each half carries ten bits: D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = U+1F600.
      c = 0x10000 + ((c - 0xD800) << 10) + (units[i + 1] - 0xDC00);
      ++i;
    } else if (c >= 0xD800 && c <= 0xDFFF) {
      if (!lossy) return std::nullopt;
      c = 0xFFFD;
    }
    append_utf8(out, c);
  }
  return out;
}

}  // namespace

bool is_valid_utf8(std::string_view bytes) {
  std::size_t i = 0, bad = 0;
  while (i < bytes.size()) {
    // Plain ASCII dominates documents: skip it sixteen bytes at a time.
    while (i + 16 <= bytes.size()) {
      std::uint64_t words[2];
      std::memcpy(words, bytes.data() + i, sizeof words);
      // A set top bit marks a byte outside ASCII. The step below then takes one sequence, and the
      // outer loop tries blocks again.
      if ((words[0] | words[1]) & 0x8080808080808080ull) break;
      i += 16;
    }
    // The blocks may have used up the text, and sequence_length reads its first byte unchecked.
    if (i >= bytes.size()) break;
    const std::size_t n = sequence_length(bytes, i, bad);
    if (n == 0) return false;
    i += n;
  }
  return true;
}

std::string to_valid_utf8(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size());
  std::size_t i = 0, bad = 0;
  while (i < bytes.size()) {
    const std::size_t n = sequence_length(bytes, i, bad);
    if (n == 0) {
      out += "\xEF\xBF\xBD";
      // One replacement per maximal ill-formed prefix, as Unicode recommends.
      i += bad;
      continue;
    }
    out.append(bytes.substr(i, n));
    i += n;
  }
  return out;
}

std::u16string utf8_to_utf16(std::string_view text) {
  std::string repaired;
  std::string_view valid = text;
  if (!is_valid_utf8(text)) {
    repaired = to_valid_utf8(text);
    // The view now points into repaired, which therefore has to live as long as the loop below.
    valid = repaired;
  }
  // Well-formed from here on, so each lead byte tells its sequence's length.
  std::u16string units;
  units.reserve(valid.size());
  for (std::size_t i = 0; i < valid.size();) {
    const auto lead = static_cast<unsigned char>(valid[i]);
    const std::size_t length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
    char32_t c = length == 1   ? lead
                 : length == 2 ? lead & 0x1F
                 : length == 3 ? lead & 0x0F
                               : lead & 0x07;
    for (std::size_t k = 1; k < length; ++k) {
      c = (c << 6) | (static_cast<unsigned char>(valid[i + k]) & 0x3F);
    }
    i += length;
    // Beyond U+FFFF the value is split into two surrogates: U+1F600 leaves 0xF600, whose upper
    // bits 0x3D give D83D and lower ten bits 0x200 give DE00.
    if (c > 0xFFFF) {
      c -= 0x10000;
      units.push_back(static_cast<char16_t>(0xD800 + (c >> 10)));
      units.push_back(static_cast<char16_t>(0xDC00 + (c & 0x3FF)));
    } else {
      units.push_back(static_cast<char16_t>(c));
    }
  }
  return units;
}

std::string to_lower_case(std::string_view text) {
  const std::string valid = to_valid_utf8(text);
  std::string lowered;
  lowered.reserve(valid.size());
  // Well-formed from here on, so each lead byte tells its sequence's length.
  for (std::size_t i = 0; i < valid.size();) {
    const auto lead = static_cast<unsigned char>(valid[i]);
    if (lead < 0x80) {
      append_utf8(lowered, lower_case_code_point(lead));
      ++i;
      continue;
    }
    const std::size_t length = lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
    // The shift leaves the lead byte's payload bits: 0x1F for length 2, 0x0F for 3, 0x07 for 4.
    char32_t c = lead & (0x7F >> length);
    for (std::size_t k = 1; k < length; ++k) {
      c = (c << 6) | (static_cast<unsigned char>(valid[i + k]) & 0x3F);
    }
    // The result may differ in length, as when the three bytes of U+212A become one, so it goes to
    // a separate string.
    append_utf8(lowered, lower_case_code_point(c));
    i += length;
  }
  return lowered;
}

// The dereference relies on decode_utf16 returning nothing only when lossy is false.
std::string utf16_to_utf8_lossy(std::u16string_view units) { return *decode_utf16(units, true); }

std::optional<std::string> utf16_to_utf8_strict(std::u16string_view units) {
  return decode_utf16(units, false);
}

}  // namespace quillmere::platform
