/*
 * Runs a link command from argument check through the subclass's rule to the launcher, answering
 * the reply exactly once on each path that returns true. A false return leaves the reply
 * untouched, so the host can still answer it.
 */
#include "host/link_service.h"

#include <utility>

#include "host/json_text.h"

namespace quillmere::host {

LinkService::LinkService(LinkCommand command, UriLauncher launch)
    : command_(command), launch_(std::move(launch)) {}

bool LinkService::handle(std::string_view command, const nlohmann::json& args, ReplyHandle& reply) {
  if (command != command_.name) return false;
  const std::string argument(command_.argument);
  const auto value = args.find(argument);
  // find() also gives end() when args is not an object, so null or array arguments are refused
  // here too.
  if (value == args.end() || !value->is_string()) {
    reply.reply(CommandReply::failure("invalid args `" + argument + "` for command `" +
                                      std::string(command_.name) + "`: expected a string"));
    return true;
  }
  const std::string& target = value->get_ref<const std::string&>();
  // The refusal names the address by its argument: "path" or "url".
  if (!allows(target)) {
    reply.reply(CommandReply::failure("Not allowed to open " + argument + " " + target));
    return true;
  }
  // Reached only after allows() has accepted this same string.
  if (auto launched = launch_(target); !launched) {
    reply.reply(CommandReply::failure(std::move(launched.error())));
    return true;
  }
  reply.reply(CommandReply::success(std::string(json::kNull)));
  return true;
}

}  // namespace quillmere::host
