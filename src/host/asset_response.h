#pragma once
// How a request to the page's own origin is answered from the asset table.
#include <string>
#include <string_view>

#include "host/app_origin.h"
#include "host/asset_table.h"

namespace quillmere::host {

struct AssetResponse {
  int status = 200;
  std::string content_type;
  std::string body;
  // Sent with every answer; no content-security policy is ever added.
  std::string allow_origin{kAppOrigin};
};

// `url` is the request's whole URL text. Never fails: a path that is not in
// the table gets the page shell, and only a table without "/index.html"
// gives status 500.
AssetResponse serve_asset(const AssetTable& table, std::string_view url);

}  // namespace quillmere::host
