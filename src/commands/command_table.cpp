/*
 * Maps command names to the functions that carry them out. Each row pairs a name with a wrapper
 * that fits the common body signature: it fetches from the arguments and the application what the
 * real work needs, and returns the reply. Callers read the rows through command_table.
 */
#include "commands/command_table.h"

#include <array>

#include "commands/command_argument.h"
#include "commands/initial_file.h"
#include "commands/open_file_dialog.h"
#include "commands/read_file.h"
#include "commands/default_handler.h"
#include "commands/states.h"
#include "commands/watch_commands.h"
#include "host/json_text.h"

namespace quillmere_lib::commands {
namespace {

using quillmere::host::ApplicationHandle;
using quillmere::host::CommandReply;

CommandReply read_file_command(ApplicationHandle& /*app*/, const nlohmann::json& args) {
  auto path = take_string_argument(args, "path", "read_file");
  if (!path) return CommandReply::failure(std::move(path.error()));
  return read_file(*path);
}

CommandReply watch_file_command(ApplicationHandle& app, const nlohmann::json& args) {
  auto path = take_string_argument(args, "path", "watch_file");
  // Returning here keeps bad arguments from reaching the watcher: its state is looked up only once
  // a path is in hand.
  if (!path) return CommandReply::failure(std::move(path.error()));
  return watch_file(app, app.state<WatcherState>(), *path);
}

CommandReply unwatch_file_command(ApplicationHandle& app, const nlohmann::json& /*args*/) {
  return unwatch_file(app.state<WatcherState>());
}

CommandReply open_file_dialog_command(ApplicationHandle& app, const nlohmann::json& /*args*/) {
  return open_file_dialog(app);
}

CommandReply get_initial_file_command(ApplicationHandle& app, const nlohmann::json& /*args*/) {
  return get_initial_file(app.state<InitialFileState>());
}

// The registration opens no settings page, whatever the name says.
CommandReply open_default_apps_settings_command(ApplicationHandle& app,
                                                const nlohmann::json& /*args*/) {
  // The optional holds an error text, so a value here means failure and an empty one success.
  if (auto failed = register_default_handler(app.config())) {
    return CommandReply::failure(std::move(*failed));
  }
  return CommandReply::success(std::string(quillmere::host::json::kNull));
}

// The size must equal the number of rows: a larger one would leave a row with an empty name and a
// null body, a smaller one would not compile.
constexpr std::array<Command, 6> kCommands = {{
    {"read_file", RunsOn::kTaskPool, &read_file_command},
    {"watch_file", RunsOn::kTaskPool, &watch_file_command},
    {"unwatch_file", RunsOn::kTaskPool, &unwatch_file_command},
    {"open_file_dialog", RunsOn::kTaskPool, &open_file_dialog_command},
    {"get_initial_file", RunsOn::kTaskPool, &get_initial_file_command},
    {"open_default_apps_settings", RunsOn::kAtOnce, &open_default_apps_settings_command},
}};

}  // namespace

std::span<const Command> command_table() { return kCommands; }

}  // namespace quillmere_lib::commands
