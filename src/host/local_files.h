#pragma once
// Answers the page's requests for local images:
// quillmere://localfile/<the whole absolute path, percent-encoded as one segment>.
// Only image files are served: regular files up to kMaxLocalImageBytes whose
// bytes are of the type their extension names. A document must not be able
// to read anything else from the disk through the page.
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace quillmere::host {

// Larger images are refused unread.
inline constexpr std::uintmax_t kMaxLocalImageBytes = std::uintmax_t{64} << 20;

struct LocalFileResponse {
  int status = 200;          // 200, 403 (not an absolute image path) or 404 (no such file)
  std::string content_type;  // "image/png" etc.; "text/plain" for refusals
  std::string body;          // the file's bytes, or a short reason
  std::vector<std::pair<std::string, std::string>> headers;  // extra response headers
};

// Reads the file: call it off the main thread. `encoded_path` is the request URL's path after the
// host name, with or without its leading "/" (for quillmere://localfile/%2Fhome%2Fa.png either
// "/%2Fhome%2Fa.png" or "%2Fhome%2Fa.png"), query and fragment removed.
LocalFileResponse serve_local_file(std::string_view encoded_path);

// The image type of `path` by its extension (any letter case), or "" when the
// extension is not one of the image kinds served.
std::string_view local_image_type(std::string_view path);

}  // namespace quillmere::host
