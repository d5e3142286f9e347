#include "host/asset_response.h"

#include <optional>
#include <vector>

#include "host/media_type.h"
#include "host/percent_decoding.h"
#include "platform/utf8.h"

namespace quillmere::host {
namespace {

// A "%" not followed by two hex digits stays as it is; bytes that do not form
// UTF-8 become U+FFFD.
std::string percent_decode(std::string_view text) {
  return platform::to_valid_utf8(percent_decode_lenient(text));
}

// The path as requested: without query, fragment, origin, one trailing "/"
// and the leading "/"; "index.html" for the bare origin.
std::string requested_path(std::string_view url) {
  url = url.substr(0, url.find_first_of("?#"));
  std::string_view path;
  if (url.starts_with(kAppOrigin)) {
    // The origin ends with its host: quillmere://appx is another host.
    const auto rest = url.substr(kAppOrigin.size());
    if (rest.empty() || rest.front() == '/') path = rest;
  }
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
    body = table.get(candidate);
    if (body) break;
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
