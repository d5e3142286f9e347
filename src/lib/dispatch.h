#pragma once
#include "host/app_handle.h"
#include "host/command.h"

namespace quillmere_lib {

// The command hook: the six own commands by exact name; anything else is left
// to the host.
bool dispatch_command(quillmere::host::ApplicationHandle& app, quillmere::host::CommandRequest& request);

}  // namespace quillmere_lib
