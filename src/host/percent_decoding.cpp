/*
 * Decodes percent escapes in two ways that share escape_at: the lenient one copies a malformed
 * escape through, the strict one gives up on the whole text.
 */
#include "host/percent_decoding.h"

namespace quillmere::host {
namespace {

int hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// The byte of the escape at text[i] ("%XX"), or -1 when there is none.
int escape_at(std::string_view text, std::size_t i) {
  // Both digits must lie inside the text: "%4" is refused at its end, while "%41" gives 4 * 16 + 1
  // = 65, the letter A.
  if (text[i] != '%' || i + 2 >= text.size()) return -1;
  const int high = hex_value(text[i + 1]);
  const int low = hex_value(text[i + 2]);
  return high < 0 || low < 0 ? -1 : high * 16 + low;
}

}  // namespace

std::string percent_decode_lenient(std::string_view text) {
  std::string bytes;
  bytes.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (const int byte = escape_at(text, i); byte >= 0) {
      bytes.push_back(static_cast<char>(byte));
      // Skipping the digits means output is never decoded again: "%2541" becomes "%41".
      i += 2;
    } else {
      bytes.push_back(text[i]);
    }
  }
  return bytes;
}

std::optional<std::string> percent_decode_strict(std::string_view text) {
  std::string bytes;
  bytes.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    if (c == '%') {
      const int byte = escape_at(text, i);
      if (byte < 0) return std::nullopt;
      c = static_cast<char>(byte);
      i += 2;
    }
    // Tested after decoding, so a raw NUL and "%00" are both refused.
    if (c == '\0') return std::nullopt;
    bytes.push_back(c);
  }
  return bytes;
}

}  // namespace quillmere::host
