#include "host/json_store_name.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <string>

namespace quillmere::host {
namespace {

// Names Windows gives to devices in every folder ("NUL.json" is the null
// device, not a file).
bool is_device_name(std::string_view stem) {
  static constexpr std::array<std::string_view, 4> kPlain = {"con", "prn", "aux", "nul"};
  std::string lower(stem);
  std::transform(lower.begin(), lower.end(), lower.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  if (std::find(kPlain.begin(), kPlain.end(), lower) != kPlain.end()) return true;
  return lower.size() == 4 && (lower.starts_with("com") || lower.starts_with("lpt")) &&
         lower[3] >= '0' && lower[3] <= '9';
}

// Separators of both systems, the drive and stream colon, the characters no
// Windows file name may hold, and control characters.
bool is_forbidden(unsigned char c) {
  return c < 0x20 ||
         std::string_view("/\\:*?\"<>|").find(static_cast<char>(c)) != std::string_view::npos;
}

}  // namespace

std::optional<std::filesystem::path> resolve_store_name(const std::filesystem::path& folder,
                                                        std::string_view name) {
  constexpr std::string_view kSuffix = ".json";
  if (!name.ends_with(kSuffix) || name.size() == kSuffix.size()) return std::nullopt;
  if (std::any_of(name.begin(), name.end(), [](char c) { return is_forbidden(c); })) {
    return std::nullopt;
  }
  const std::string_view stem = name.substr(0, name.size() - kSuffix.size());
  // "..json" and the like: no climbing, not even in appearance.
  if (name.find("..") != std::string_view::npos || is_device_name(stem)) return std::nullopt;
  return folder / std::string(name);
}

}  // namespace quillmere::host
