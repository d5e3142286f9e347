#pragma once
// The get_initial_file command's body.
#include "commands/states.h"
#include "host/command.h"

namespace quillmere_lib::commands {

// The start-up path as a JSON string the first time, null from then on.
quillmere::host::CommandReply get_initial_file(InitialFileState& state);

}  // namespace quillmere_lib::commands
