/*
 * Sends each call of the page to one taker and sees that a declined call is still answered. A call
 * from elsewhere is refused before its name is looked at. Prefixed names must pass admission and
 * then find their service; other names go to the command hook.
 */
#include "host/call_router.h"

#include <string>

namespace quillmere::host {
namespace {

constexpr std::string_view kServicePrefix = "plugin:";

CommandReply not_found(std::string_view name) {
  return CommandReply::failure("Command " + std::string(name) + " not found");
}

}  // namespace

CallRouter::CallRouter(const PermissionAuthority& permissions, std::vector<Service*> services,
                       CommandHook command_hook)
    : permissions_(permissions),
      services_(std::move(services)),
      command_hook_(std::move(command_hook)) {}

void CallRouter::route(ApplicationHandle& app, CommandRequest request, bool from_app_origin) {
  if (!from_app_origin) {
    request.reply.reply(
        CommandReply::failure("calls are accepted only from the application's page"));
    return;
  }
  if (request.name.starts_with(kServicePrefix)) {
    route_service_call(request, std::string_view(request.name).substr(kServicePrefix.size()),
                       from_app_origin);
    return;
  }
  if (command_hook_ && command_hook_(app, request)) return;
  // A hook that declined may still have moved the reply handle out, and then nothing is left to
  // answer here.
  if (request.reply) request.reply.reply(not_found(request.name));
}

void CallRouter::route_service_call(CommandRequest& request, std::string_view rest,
                                    bool from_app_origin) {
  // The window holds one web view, which carries the window's label.
  const CallOrigin origin{request.window_label, request.window_label, from_app_origin};
  // Admission comes before the service lookup, so a refused call gets the refusal text whether or
  // not such a service exists.
  if (auto admitted = permissions_.admit(request.name, origin); !admitted) {
    request.reply.reply(CommandReply::failure(std::move(admitted.error())));
    return;
  }
  // "event|listen" splits at 5 into key "event" and command "listen"; without a bar the whole rest
  // is the key and the command is empty.
  const auto bar = rest.find('|');
  const auto key = rest.substr(0, bar);
  const auto command = bar == std::string_view::npos ? std::string_view() : rest.substr(bar + 1);
  for (Service* service : services_) {
    if (service->key() != key) continue;
    if (service->handle(command, request.args, request.reply)) return;
    break;
  }
  request.reply.reply(not_found(request.name));
}

}  // namespace quillmere::host
