// What the page may call on the host's services, from window "main" on the
// application's own origin only. The page's own six commands never pass here.
#include "config/build_app_context.h"

namespace quillmere::config {

host::PermissionAuthority permission_authority() {
  std::vector<host::AllowedCommand> allowed;
  for (const char* key : {
           "plugin:store|load",
           "plugin:store|get",
           "plugin:store|set",
           "plugin:store|save",
           "plugin:shell|open",
           "plugin:opener|open_url",
       }) {
    allowed.push_back({key, {"main"}});
  }
  return host::PermissionAuthority(std::move(allowed));
}

}  // namespace quillmere::config
