#pragma once
// The program's own commands, one row each: adding a command is adding a row.
#include <span>
#include <string_view>

#include <nlohmann/json.hpp>

#include "host/app_handle.h"
#include "host/command.h"

namespace quillmere_lib::commands {

// Where a command runs: as a task on the task runtime's workers, or at once
// on the thread that dispatches it.
enum class RunsOn { kTaskPool, kAtOnce };

struct Command {
  std::string_view name;  // exact, letter case included
  RunsOn runs_on;
  // Takes the page's arguments (a task's body is the only reader of them) and
  // gives the one reply. May block for as long as the command waits (a file
  // read, the dialog, the watcher's lock).
  quillmere::host::CommandReply (*body)(quillmere::host::ApplicationHandle& app,
                                        const nlohmann::json& args);
};

// Every command, in the page's order.
std::span<const Command> command_table();

}  // namespace quillmere_lib::commands
