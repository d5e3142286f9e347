#pragma once
// The page's origin (kAppOrigin), answered from the asset table; local
// images under the local-file origin of the same scheme.
#include <webkit2/webkit2.h>

#include "host/asset_table.h"

namespace quillmere::host::gtk {

// Registers the scheme on `context`, secure and CORS-enabled (never "local",
// which would stop module scripts). `assets` must outlive the context.
void register_app_scheme(WebKitWebContext* context, const AssetTable& assets);

}  // namespace quillmere::host::gtk
