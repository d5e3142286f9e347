#include "host/local_files.h"

#include <algorithm>
#include <array>
#include <filesystem>
#include <fstream>
#include <new>
#include <optional>

#include "host/image_signature.h"
#include "host/percent_decoding.h"
#include "platform/network_path.h"

namespace quillmere::host {
namespace {

struct ImageKind {
  std::string_view extension;
  std::string_view type;
};

constexpr std::array<ImageKind, 9> kImageKinds = {{
    {"png", "image/png"},
    {"jpg", "image/jpeg"},
    {"jpeg", "image/jpeg"},
    {"gif", "image/gif"},
    {"webp", "image/webp"},
    {"svg", "image/svg+xml"},
    {"bmp", "image/bmp"},
    {"ico", "image/x-icon"},
    {"avif", "image/avif"},
}};

LocalFileResponse refusal(int status, std::string reason) {
  return {status, "text/plain", std::move(reason), {}};
}

}  // namespace

std::string_view local_image_type(std::string_view path) {
  const auto dot = path.find_last_of("./\\");
  if (dot == std::string_view::npos || path[dot] != '.') return {};
  std::string extension(path.substr(dot + 1));
  std::transform(extension.begin(), extension.end(), extension.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  for (const ImageKind& kind : kImageKinds) {
    if (kind.extension == extension) return kind.type;
  }
  return {};
}

LocalFileResponse serve_local_file(std::string_view encoded_path) {
  namespace fs = std::filesystem;
  if (!encoded_path.empty() && encoded_path.front() == '/') encoded_path.remove_prefix(1);
  const auto decoded = percent_decode_strict(encoded_path);
  if (!decoded) return refusal(403, "malformed local file address");
  // A share would be reached with the user's credentials, without a click.
  if (platform::is_network_path(*decoded)) return refusal(403, "network paths are not served");
  const fs::path path{*decoded};
  // Relative sources are resolved by the page against the document's folder;
  // resolving them here against the process's folder would read arbitrary files.
  if (!path.is_absolute()) return refusal(403, "local file path is not absolute");
  if (local_image_type(*decoded).empty()) return refusal(403, "not an image file");

  std::error_code error;
  const fs::path real = fs::canonical(path, error);
  if (error || !fs::is_regular_file(real, error)) return refusal(404, "no such image file");
  // A link named like an image must not reveal a file that is not one.
  const std::string_view real_type = local_image_type(real.string());
  if (real_type.empty()) return refusal(403, "not an image file");
  const auto size = fs::file_size(real, error);
  if (error) return refusal(404, "image file cannot be read");
  if (size > kMaxLocalImageBytes) return refusal(403, "image file is too large");

  std::string bytes;
  try {
    bytes.resize(static_cast<std::size_t>(size));
  } catch (const std::bad_alloc&) {
    return refusal(404, "image file cannot be read");
  }
  std::ifstream file(real, std::ios::binary);
  if (!file) return refusal(404, "image file cannot be read");
  file.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (file.bad() || static_cast<std::size_t>(file.gcount()) != bytes.size()) {
    return refusal(404, "image file cannot be read");
  }
  // A text file or a hard link named x.png is no image, whatever its name.
  if (!matches_image_type(real_type, bytes)) return refusal(403, "not an image file");
  const std::string_view type = real_type;

  LocalFileResponse response{200, std::string(type), std::move(bytes), {}};
  // An image opened on its own (an SVG above all) must not run script.
  response.headers.emplace_back("Content-Security-Policy",
                                "default-src 'none'; img-src data:; style-src 'unsafe-inline'");
  response.headers.emplace_back("X-Content-Type-Options", "nosniff");
  return response;
}

}  // namespace quillmere::host
