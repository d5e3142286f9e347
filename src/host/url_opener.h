#pragma once
// The URL opener ("plugin:opener|open_url"): opens addresses inside its scope
// (mailto:, tel:, http://, https://) with the system's default handler, and
// opens such links that are clicked in the page to leave it.
#include <string>
#include <string_view>

#include "host/link_launcher.h"
#include "host/link_service.h"

namespace quillmere::host {

class UrlOpenerService final : public LinkService {
 public:
  explicit UrlOpenerService(UriLauncher launch);

  std::string_view key() const override { return "opener"; }
  std::string page_script() const override;
};

}  // namespace quillmere::host
