#include "host/image_signature.h"

namespace quillmere::host {
namespace {

bool at(std::string_view bytes, std::size_t offset, std::string_view signature) {
  return bytes.size() >= offset + signature.size() &&
         bytes.substr(offset, signature.size()) == signature;
}

// ISO media file whose brands name AVIF: the file-type box first, then its
// major brand or one of its compatible brands "avif" or "avis".
bool is_avif(std::string_view bytes) {
  if (!at(bytes, 4, "ftyp") || bytes.size() < 16) return false;
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(bytes[i]); };
  std::size_t box = (std::size_t{byte(0)} << 24) | (byte(1) << 16) | (byte(2) << 8) | byte(3);
  if (box < 16 || box > bytes.size()) return false;
  for (std::size_t offset = 8; offset + 4 <= box; offset += 4) {
    if (offset == 12) continue;  // the minor version
    if (at(bytes, offset, "avif") || at(bytes, offset, "avis")) return true;
  }
  return false;
}

bool is_space(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// Skips the XML prolog (declaration, comments, processing instructions, a
// document type without internal subset) and tells whether the first
// element is named svg, with or without a prefix. Entity declarations are
// refused: they are what makes XML expand without bound.
bool has_svg_root(std::string_view text) {
  if (text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);
  for (;;) {
    while (!text.empty() && is_space(text.front())) text.remove_prefix(1);
    if (text.starts_with("<?")) {
      const auto end = text.find("?>");
      if (end == std::string_view::npos) return false;
      text.remove_prefix(end + 2);
    } else if (text.starts_with("<!--")) {
      const auto end = text.find("-->", 4);
      if (end == std::string_view::npos) return false;
      text.remove_prefix(end + 3);
    } else if (text.starts_with("<!DOCTYPE")) {
      const auto end = text.find('>');
      if (end == std::string_view::npos) return false;
      if (text.substr(0, end).find('[') != std::string_view::npos) return false;
      text.remove_prefix(end + 1);
    } else {
      break;
    }
  }
  if (!text.starts_with('<')) return false;
  text.remove_prefix(1);
  std::size_t name_end = 0;
  while (name_end < text.size() && !is_space(text[name_end]) && text[name_end] != '>' &&
         text[name_end] != '/')
    ++name_end;
  std::string_view name = text.substr(0, name_end);
  if (const auto colon = name.find(':'); colon != std::string_view::npos) {
    name.remove_prefix(colon + 1);
  }
  if (name != "svg") return false;
  // An element that is opened must be closed: a file cut off or text that
  // merely starts with the tag is not an image.
  const auto tail = text.find_last_not_of(" \t\r\n");
  return tail != std::string_view::npos && text[tail] == '>';
}

}  // namespace

bool matches_image_type(std::string_view type, std::string_view bytes) {
  if (type == "image/png") return at(bytes, 0, "\x89PNG\r\n\x1a\n");
  if (type == "image/jpeg") return at(bytes, 0, "\xFF\xD8\xFF");
  if (type == "image/gif") return at(bytes, 0, "GIF87a") || at(bytes, 0, "GIF89a");
  if (type == "image/webp") return at(bytes, 0, "RIFF") && at(bytes, 8, "WEBP");
  if (type == "image/bmp") return at(bytes, 0, "BM");
  if (type == "image/x-icon") return at(bytes, 0, std::string_view("\0\0\1\0", 4));
  if (type == "image/avif") return is_avif(bytes);
  if (type == "image/svg+xml") return has_svg_root(bytes);
  return false;
}

}  // namespace quillmere::host
