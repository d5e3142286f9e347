#include "host/permission_authority.h"

#include <algorithm>

namespace quillmere::host {

PermissionAuthority::PermissionAuthority(std::vector<AllowedCommand> allowed)
    : allowed_(std::move(allowed)) {
  std::sort(allowed_.begin(), allowed_.end(),
            [](const AllowedCommand& a, const AllowedCommand& b) { return a.key < b.key; });
}

Result<void> PermissionAuthority::admit(std::string_view command_key, std::string_view window_label,
                                        bool from_app_origin) const {
  const auto it = std::lower_bound(
      allowed_.begin(), allowed_.end(), command_key,
      [](const AllowedCommand& entry, std::string_view key) { return entry.key < key; });
  if (from_app_origin && it != allowed_.end() && it->key == command_key &&
      std::ranges::find(it->window_patterns, window_label) != it->window_patterns.end()) {
    return {};
  }
  return failure("Command " + std::string(command_key) + " not allowed");
}

}  // namespace quillmere::host
