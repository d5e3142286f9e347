#pragma once
// What the shell service and the URL opener have in common: one command that
// takes one address, checks it against the service's rule and hands it to the
// system's default handler.
#include <string>
#include <string_view>

#include "host/link_launcher.h"
#include "host/service.h"

namespace quillmere::host {

// The command a link service answers, in the page's words.
struct LinkCommand {
  std::string_view name;      // e.g. "open"
  std::string_view argument;  // the one string argument, e.g. "path"
};

class LinkService : public Service {
 public:
  bool handle(std::string_view command, const nlohmann::json& args, ReplyHandle& reply) final;

 protected:
  LinkService(LinkCommand command, UriLauncher launch);
  // The service's rule: the only gate between a clicked link and a launch.
  virtual bool allows(std::string_view target) const = 0;

 private:
  LinkCommand command_;
  UriLauncher launch_;
};

}  // namespace quillmere::host
