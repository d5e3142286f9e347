#pragma once
#include "host/app_context.h"

namespace quillmere::config {

// Names the data folders and the single-instance guard.
inline constexpr const char* kAppIdentifier = "com.quillmere.app";

// The application bundle from compiled-in constants. Throws only when one of
// them does not parse (a broken build).
host::AppContext build_app_context(host::AssetTable assets);

// The resolved permission table the page is granted.
host::PermissionAuthority permission_authority();

// "1.0.5" -> {1, 0, 5}; throws std::invalid_argument otherwise.
host::Version parse_version(std::string_view text);

}  // namespace quillmere::config
