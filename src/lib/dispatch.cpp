#include "lib/dispatch.h"

#include <memory>
#include <optional>
#include <string_view>

#include "commands/command_task.h"
#include "commands/registration.h"
#include "host/json_text.h"

namespace quillmere_lib {

using commands::TaskCommand;
using quillmere::host::CommandReply;

namespace {

// By length first, then byte for byte; letter case counts.
std::optional<TaskCommand> task_command(std::string_view name) {
  switch (name.size()) {
    case 9:
      if (name == "read_file") return TaskCommand::read_file;
      break;
    case 10:
      if (name == "watch_file") return TaskCommand::watch_file;
      break;
    case 12:
      if (name == "unwatch_file") return TaskCommand::unwatch_file;
      break;
    case 16:
      if (name == "open_file_dialog") return TaskCommand::open_file_dialog;
      if (name == "get_initial_file") return TaskCommand::get_initial_file;
      break;
  }
  return std::nullopt;
}

}  // namespace

bool dispatch_command(quillmere::host::ApplicationHandle& app,
                      quillmere::host::CommandRequest& request) {
  const std::string_view name = request.name;
  if (const auto command = task_command(name)) {
    // The task owns the whole request; the arguments are read only there.
    auto owned = std::make_shared<quillmere::host::CommandRequest>(std::move(request));
    app.spawn_task([&app, owned, command = *command] {
      auto reply = commands::run_command_task(command, app, owned->args);
      owned->args = nlohmann::json();
      owned->reply.reply(std::move(reply));
    });
    return true;
  }
  if (name.size() == 26 && name == "open_default_apps_settings") {
    auto reply = std::move(request.reply);
    auto registered = commands::register_file_associations();
    reply.reply(registered ? CommandReply::success(std::string(quillmere::host::json::null))
                           : CommandReply::failure(std::move(registered.error())));
    return true;
  }
  return false;
}

}  // namespace quillmere_lib
