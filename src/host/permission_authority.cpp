/*
 * Decides whether a page's call may run by looking its command key up in the allowed and the
 * denied lists with the same matching. Nothing is admitted by default: an unknown key, or one with
 * no fitting entry, fails.
 */
#include "host/permission_authority.h"

#include <algorithm>

#include "host/link_patterns.h"

namespace quillmere::host {
namespace {

bool any_matches(const std::vector<std::string>& patterns, std::string_view label) {
  return std::ranges::any_of(
      patterns, [&](const std::string& pattern) { return glob_matches(pattern, label); });
}

bool entry_admits(const CommandEntry& entry, const CallOrigin& origin) {
  const bool context_fits =
      entry.context == ExecutionContext::kLocal ? origin.from_app_origin : !origin.from_app_origin;
  // A match on either label is enough; an entry whose two pattern lists are both empty admits
  // nobody.
  return context_fits && (any_matches(entry.window_patterns, origin.window_label) ||
                          any_matches(entry.webview_patterns, origin.webview_label));
}

bool listed_for(const PermissionTable::Commands& commands, std::string_view key,
                const CallOrigin& origin) {
  // The map's std::less<> comparator lets the string_view be looked up without building a string.
  const auto it = commands.find(key);
  return it != commands.end() && std::ranges::any_of(it->second, [&](const CommandEntry& entry) {
           return entry_admits(entry, origin);
         });
}

}  // namespace

PermissionAuthority::PermissionAuthority(PermissionTable table) : table_(std::move(table)) {}

Result<void> PermissionAuthority::admit(std::string_view command_key,
                                        const CallOrigin& origin) const {
  // Denial wins: one fitting denied entry outweighs any number of allowed ones.
  if (listed_for(table_.allowed, command_key, origin) &&
      !listed_for(table_.denied, command_key, origin)) {
    return {};
  }
  return failure("Command " + std::string(command_key) + " not allowed");
}

const ScopeEntries* PermissionAuthority::global_scope(std::string_view service_key) const {
  const auto it = table_.global_scopes.find(service_key);
  // The pointer leads into the table held here, so it must not outlive this object.
  return it == table_.global_scopes.end() ? nullptr : &it->second;
}

}  // namespace quillmere::host
