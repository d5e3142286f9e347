#pragma once
// Command routing: the command hook that the start-up installs.
#include "host/app_handle.h"
#include "host/command.h"

namespace quillmere_lib {

// Takes a call whose name is in the command table (exactly) and runs it where
// its row says: as a task, or at once on this thread. Anything else is left
// to the host.
bool dispatch_command(quillmere::host::ApplicationHandle& app,
                      quillmere::host::CommandRequest& request);

}  // namespace quillmere_lib
