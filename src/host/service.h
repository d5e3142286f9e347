#pragma once
// A service of the host that the page reaches as "plugin:<key>|<command>".
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "host/command.h"

namespace quillmere::host {

class ApplicationHandle;

class Service {
 public:
  virtual ~Service() = default;
  // The key word in "plugin:<key>|<command>", e.g. "store".
  virtual std::string_view key() const = 0;
  // Called once, in the order the services were added, while the application
  // is built (before the window exists).
  virtual void init(ApplicationHandle&) {}
  // Runs on the main thread for an admitted call. Returns false when the
  // service has no such command (the host then answers "not found"); when it
  // returns true it has taken `reply` and answers it, now or later.
  virtual bool handle(std::string_view command, const nlohmann::json& args, ReplyHandle& reply) = 0;
  // Script the host adds to the page's main frame at document start (for
  // example a service's link-click listener); empty for none.
  virtual std::string page_script() const { return {}; }
  // Called once on the main thread when the event loop has ended.
  virtual void on_exit() {}
};

}  // namespace quillmere::host
