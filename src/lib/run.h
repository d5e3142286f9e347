#pragma once
// Start-up: assembles the application and hands it to the host.
#include <string>
#include <vector>

#include "host/app_builder.h"

namespace quillmere_lib {

// Whether the single-instance guard is installed for this value of SNAP
// (null when unset): only a value that is valid UTF-8, the empty one
// included, switches it off.
bool single_instance_wanted(const char* snap_value);

// The builder with both states, the guard when wanted, the services in their
// order, the command hook and the start-up hook.
quillmere::host::AppBuilder assemble_application(bool with_guard);

using ContextBuilder = quillmere::host::AppContext (*)(quillmere::host::AssetTable);

// Runs `build` on a thread of its own with an 8 MiB stack and waits for it.
// A `build` that throws ends the process with status 101 after one line on
// standard error.
quillmere::host::AppContext build_context_on_own_thread(quillmere::host::AssetTable assets,
                                                        ContextBuilder build);

// Runs the application; the exit status of the process (0, or 101 after one
// line on standard error).
int run(std::vector<std::string> arguments);

}  // namespace quillmere_lib
