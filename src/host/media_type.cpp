/*
 * Picks a Content-Type from the requested path and the first bytes of the body, falling back to
 * HTML. The returned views point at string literals, so they stay valid for the whole run.
 */
#include "host/media_type.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <string>
#include <utility>

namespace quillmere::host {
namespace {

constexpr std::string_view kHtml = "text/html";

std::string_view font_type_by_leading_bytes(std::string_view body) {
  using namespace std::string_view_literals;
  if (body.starts_with("wOFF"sv) || body.starts_with("wOF2"sv)) return "application/font-woff";
  // The sv suffix keeps the embedded NULs. As a plain C string this would end at the first byte,
  // leaving an empty prefix that matches every body.
  if (body.starts_with("\x00\x01\x00\x00\x00"sv)) return "application/font-sfnt";
  return {};
}

// Keys must be lower case, because the lookup lowers the extension first. Keep the array size
// equal to the number of rows: a spare row would be an empty pair, matching a path that ends in a
// dot.
constexpr std::array<std::pair<std::string_view, std::string_view>, 30> kByExtension{{
    {"html", "text/html"},
    {"htm", "text/html"},
    {"js", "text/javascript"},
    {"mjs", "text/javascript"},
    {"css", "text/css"},
    {"svg", "image/svg+xml"},
    {"json", "application/json"},
    {"map", "application/json"},
    {"txt", "text/plain"},
    {"csv", "text/csv"},
    {"tsv", "text/tab-separated-values"},
    {"xml", "application/xml"},
    {"wasm", "application/wasm"},
    {"pdf", "application/pdf"},
    {"png", "image/png"},
    {"jpg", "image/jpeg"},
    {"jpeg", "image/jpeg"},
    {"gif", "image/gif"},
    {"webp", "image/webp"},
    {"avif", "image/avif"},
    {"bmp", "image/bmp"},
    {"ico", "image/vnd.microsoft.icon"},
    {"mp4", "video/mp4"},
    {"webm", "video/webm"},
    {"mp3", "audio/mpeg"},
    {"wav", "audio/wav"},
    {"woff", "font/woff"},
    {"woff2", "font/woff2"},
    {"ttf", "font/ttf"},
    {"otf", "font/otf"},
}};

std::string_view type_by_extension(std::string_view path) {
  // Searches the whole path, so "a.b/page" gives the extension "b/page", which no row matches, and
  // the result is HTML.
  const auto dot = path.rfind('.');
  if (dot == std::string_view::npos) return kHtml;
  std::string extension(path.substr(dot + 1));
  std::transform(extension.begin(), extension.end(), extension.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  for (const auto& [known, type] : kByExtension) {
    if (extension == known) return type;
  }
  return kHtml;
}

}  // namespace

std::string_view media_type_for(std::string_view path, std::string_view body) {
  if (path.ends_with(".svg")) return "image/svg+xml";
  if (auto font = font_type_by_leading_bytes(body); !font.empty()) return font;
  return type_by_extension(path);
}

}  // namespace quillmere::host
