#pragma once
// The frame that runs one document command on a task-runtime worker: take
// the arguments, run the body, make the reply.
#include <nlohmann/json.hpp>

#include "host/app_handle.h"
#include "host/command.h"

namespace quillmere_lib::commands {

enum class TaskCommand { read_file, watch_file, unwatch_file, open_file_dialog, get_initial_file };

// Runs `command` with the page's `args` to its one reply. Blocks for as long
// as the body waits (a file read, the dialog, the watcher lock).
quillmere::host::CommandReply run_command_task(TaskCommand command,
                                               quillmere::host::ApplicationHandle& app,
                                               const nlohmann::json& args);

}  // namespace quillmere_lib::commands
