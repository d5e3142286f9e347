#pragma once
// The URL opener ("plugin:opener|open_url"): opens addresses inside its global
// scope of the permission table with the system's default handler, and opens
// such links that are clicked in the page to leave it.
#include <string>
#include <string_view>

#include "host/link_launcher.h"
#include "host/link_service.h"
#include "host/permission_authority.h"

namespace quillmere::host {

// `url` matches an allowed entry's "url" pattern ('*' any run of characters)
// and no denied one.
bool opener_scope_allows(const ScopeEntries& scope, std::string_view url);

class UrlOpenerService final : public LinkService {
 public:
  explicit UrlOpenerService(UriLauncher launch);

  std::string_view key() const override { return "opener"; }
  // Takes the scope from the application's permission table.
  void init(ApplicationHandle& app) override;
  std::string page_script() const override;

 private:
  // Before init, no scope: nothing is opened.
  bool allows(std::string_view url) const override;

  const ScopeEntries* scope_ = nullptr;
};

}  // namespace quillmere::host
