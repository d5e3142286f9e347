#pragma once
// Where one call of the page goes: "plugin:<key>|<command>" through admission
// to a service; every other name to the command hook; what nobody takes is
// answered "Command <name> not found".
#include <memory>
#include <string_view>
#include <vector>

#include "host/app_handle.h"
#include "host/command.h"
#include "host/permission_authority.h"
#include "host/service.h"

namespace quillmere::host {

class CallRouter {
 public:
  CallRouter(const PermissionAuthority& permissions, std::vector<Service*> services,
             CommandHook command_hook);

  // Main thread. `from_app_origin`: the call came from the main frame of the
  // page served on the application's own origin.
  void route(ApplicationHandle& app, CommandRequest request, bool from_app_origin);

 private:
  void route_service_call(CommandRequest& request, std::string_view rest, bool from_app_origin);

  const PermissionAuthority& permissions_;
  std::vector<Service*> services_;
  CommandHook command_hook_;
};

}  // namespace quillmere::host
