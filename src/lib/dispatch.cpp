#include "lib/dispatch.h"

#include <memory>
#include <string_view>

#include "commands/command_table.h"

namespace quillmere_lib {
namespace {

using commands::Command;

// By length first, then byte for byte; letter case counts.
const Command* find_command(std::string_view name) {
  for (const Command& command : commands::command_table()) {
    if (command.name.size() == name.size() && command.name == name) return &command;
  }
  return nullptr;
}

}  // namespace

bool dispatch_command(quillmere::host::ApplicationHandle& app,
                      quillmere::host::CommandRequest& request) {
  const Command* command = find_command(request.name);
  if (command == nullptr) return false;
  if (command->runs_on == commands::RunsOn::kAtOnce) {
    auto reply = std::move(request.reply);
    reply.reply(command->body(app, request.args));
    return true;
  }
  // The task owns the whole request; the arguments are read only there.
  auto owned = std::make_shared<quillmere::host::CommandRequest>(std::move(request));
  app.spawn_task([&app, owned, body = command->body] {
    auto reply = body(app, owned->args);
    owned->args = nlohmann::json();
    owned->reply.reply(std::move(reply));
  });
  return true;
}

}  // namespace quillmere_lib
