#pragma once
// The compiled-in application bundle: configuration, window, package
// information, permissions and icon.
#include <string_view>

#include "config/product.h"
#include "host/app_context.h"

namespace quillmere::config {

// The application bundle from compiled-in constants. Throws only when one of
// them does not parse (a broken build).
host::AppContext build_app_context(host::AssetTable assets);

// The resolved permission table the page is granted.
host::PermissionAuthority permission_authority();

// "major.minor.patch" -> {major, minor, patch}; throws std::invalid_argument
// otherwise.
host::Version parse_version(std::string_view text);

}  // namespace quillmere::config
