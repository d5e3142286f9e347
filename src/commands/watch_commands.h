#pragma once
// The watch_file and unwatch_file commands' bodies.
#include <string>

#include "commands/states.h"
#include "host/app_handle.h"
#include "host/command.h"

namespace quillmere_lib::commands {

// Replaces the stored watcher by one for `path`, under the state's lock for
// the whole replacement. After a failure nothing is watched.
quillmere::host::CommandReply watch_file(quillmere::host::ApplicationHandle& app,
                                         WatcherState& state, const std::string& path);

// Drops the stored watcher, if any; always null.
quillmere::host::CommandReply unwatch_file(WatcherState& state);

}  // namespace quillmere_lib::commands
