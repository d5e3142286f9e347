/*
 * Runs a command picked by enumerator rather than by name. The switch takes the path argument
 * where one is needed, fetches the shared state and returns the body's reply directly.
 */
#include "commands/command_task.h"

#include "commands/command_argument.h"
#include "commands/initial_file.h"
#include "commands/open_file_dialog.h"
#include "commands/read_file.h"
#include "commands/states.h"
#include "commands/watch_commands.h"

namespace quillmere_lib::commands {

using quillmere::host::CommandReply;

CommandReply run_command_task(TaskCommand command, quillmere::host::ApplicationHandle& app,
                              const nlohmann::json& args) {
  switch (command) {
    case TaskCommand::read_file: {
      // The literal command name only words the error, so it has to be kept in step with the case
      // label.
      auto path = take_string_argument(args, "path", "read_file");
      if (!path) return CommandReply::failure(std::move(path.error()));
      return read_file(*path);
    }
    case TaskCommand::watch_file: {
      auto path = take_string_argument(args, "path", "watch_file");
      if (!path) return CommandReply::failure(std::move(path.error()));
      return watch_file(app, app.state<WatcherState>(), std::move(*path));
    }
    case TaskCommand::unwatch_file:
      return unwatch_file(app.state<WatcherState>());
    case TaskCommand::open_file_dialog:
      return open_file_dialog(app);
    case TaskCommand::get_initial_file:
      return get_initial_file(app.state<InitialFileState>());
  }
  // Each enumerator returns above, so only a value cast from outside the enumeration gets here.
  return CommandReply::failure("unknown command");
}

}  // namespace quillmere_lib::commands
