#pragma once
// The shell service ("plugin:shell|open"): opens mail, phone and web addresses
// with the system's default handler, and opens such links with target "_blank"
// that are clicked in the page.
#include <string>
#include <string_view>

#include "host/link_launcher.h"
#include "host/service.h"

namespace quillmere::host {

class ShellService final : public Service {
 public:
  ShellService();
  explicit ShellService(UriLauncher launch);

  std::string_view key() const override { return "shell"; }
  bool handle(std::string_view command, const nlohmann::json& args, ReplyHandle& reply) override;
  std::string page_script() const override;

 private:
  UriLauncher launch_;
};

}  // namespace quillmere::host
