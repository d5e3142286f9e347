#include "host/asset_response.h"

#include <optional>
#include <vector>

#include "host/media_type.h"
#include "platform/utf8.h"

namespace quillmere::host {
namespace {

int hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// A "%" not followed by two hex digits stays as it is.
std::string percent_decode(std::string_view text) {
  std::string bytes;
  bytes.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '%' && i + 2 < text.size()) {
      const int high = hex_value(text[i + 1]);
      const int low = hex_value(text[i + 2]);
      if (high >= 0 && low >= 0) {
        bytes.push_back(static_cast<char>(high * 16 + low));
        i += 2;
        continue;
      }
    }
    bytes.push_back(text[i]);
  }
  return platform::to_valid_utf8(bytes);
}

// The path as requested: without query, fragment, origin, one trailing "/"
// and the leading "/"; "index.html" for the bare origin.
std::string requested_path(std::string_view url) {
  url = url.substr(0, url.find_first_of("?#"));
  std::string_view path;
  if (url.starts_with(kAppOrigin)) path = url.substr(kAppOrigin.size());
  if (path.ends_with('/')) path.remove_suffix(1);
  std::string decoded = percent_decode(path);
  if (decoded.empty()) return "index.html";
  if (decoded.front() == '/') decoded.erase(0, 1);
  return decoded;
}

// Both separators split; empty and "." segments drop out; ".." stays as it is
// (keys are exact, so nothing outside the table can be named anyway).
std::string lookup_key(std::string_view path) {
  std::string key;
  std::size_t start = 0;
  while (start <= path.size()) {
    auto end = path.find_first_of("/\\", start);
    if (end == std::string_view::npos) end = path.size();
    const auto segment = path.substr(start, end - start);
    if (!segment.empty() && segment != ".") {
      key += '/';
      key += segment;
    }
    start = end + 1;
  }
  return key.empty() ? "/" : key;
}

}  // namespace

AssetResponse serve_asset(const AssetTable& table, std::string_view url) {
  const std::string path = requested_path(url);
  const std::string key = lookup_key(path);

  std::optional<std::string> body;
  for (const std::string& candidate :
       {key, key + ".html", key + "/index.html", std::string("/index.html")}) {
    if ((body = table.get(candidate))) break;
  }

  AssetResponse response;
  if (!body) {
    response.status = 500;
    response.content_type = "text/plain";
    response.body = "asset not found: " + path;
    return response;
  }
  response.content_type = std::string(media_type_for(path, *body));
  response.body = std::move(*body);
  return response;
}

}  // namespace quillmere::host
