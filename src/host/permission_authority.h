#pragma once
// Admission of the page's service calls ("plugin:<key>|<command>").
#include <string>
#include <string_view>
#include <vector>

#include "platform/result.h"

namespace quillmere::host {

struct AllowedCommand {
  std::string key;                           // "plugin:store|load"
  std::vector<std::string> window_patterns;  // exact labels: "main"
};

class PermissionAuthority {
 public:
  PermissionAuthority() = default;
  explicit PermissionAuthority(std::vector<AllowedCommand> allowed);

  // Succeeds when the call is admitted; else fails with the rejection
  // message. A call is admitted only from the page served on the
  // application's own origin, from a window whose label the command's entry
  // names.
  Result<void> admit(std::string_view command_key, std::string_view window_label,
                     bool from_app_origin) const;

 private:
  std::vector<AllowedCommand> allowed_;  // sorted by key
};

}  // namespace quillmere::host
