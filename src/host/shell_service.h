#pragma once
// The shell service ("plugin:shell|open"): opens mail, phone and web addresses
// with the system's default handler, and opens such links with target "_blank"
// that are clicked in the page.
#include <string>
#include <string_view>

#include "host/link_launcher.h"
#include "host/link_patterns.h"
#include "host/link_service.h"

namespace quillmere::host {

class ShellService final : public LinkService {
 public:
  explicit ShellService(UriLauncher launch);

  std::string_view key() const override { return "shell"; }
  std::string page_script() const override;

 private:
  bool allows(std::string_view target) const override { return shell_accepts_target(target); }
};

}  // namespace quillmere::host
