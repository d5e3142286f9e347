#pragma once
// Admission of the page's service calls ("plugin:<key>|<command>") by the
// resolved permission table, and the services' global scopes. The table is
// built once at start and never changes.
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/result.h"

namespace quillmere::host {

// Where a call must come from: the page served on the application's own
// origin (local), or a remote page.
enum class ExecutionContext { kLocal, kRemote };

// One entry of a command key: its four columns.
struct CommandEntry {
  ExecutionContext context = ExecutionContext::kLocal;
  std::vector<std::string> window_patterns;   // '*' stands for any run
  std::vector<std::string> webview_patterns;  // '*' stands for any run
  std::optional<std::string> scope;           // a scope of the command's own
};

// A service's global scope: objects such as {"url": "https://*"}.
struct ScopeEntries {
  std::vector<nlohmann::json> allowed;
  std::vector<nlohmann::json> denied;
};

struct PermissionTable {
  using Commands = std::map<std::string, std::vector<CommandEntry>, std::less<>>;
  Commands allowed;  // by key, e.g. "plugin:store|load"
  Commands denied;
  std::map<std::string, ScopeEntries, std::less<>> global_scopes;  // by service key word
};

// Who makes a call.
struct CallOrigin {
  std::string_view window_label;
  std::string_view webview_label;
  bool from_app_origin = false;  // the main frame of the application's own page
};

class PermissionAuthority {
 public:
  PermissionAuthority() = default;
  explicit PermissionAuthority(PermissionTable table);

  // Succeeds when an allowed entry of `command_key` admits `origin` and no
  // denied entry names it; else fails with the not-allowed message.
  Result<void> admit(std::string_view command_key, const CallOrigin& origin) const;

  // The service's global scope; nothing when it has none.
  const ScopeEntries* global_scope(std::string_view service_key) const;

  const PermissionTable& table() const { return table_; }

 private:
  PermissionTable table_;
};

}  // namespace quillmere::host
