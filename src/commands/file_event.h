#pragma once
// The watcher callback: a change of the watched path becomes "file-changed".
#include <string>

#include "host/app_handle.h"
#include "platform/file_watcher.h"

namespace quillmere_lib::commands {

// Emits "file-changed" with `watched_path` (as watch_file received it, not as
// the system reports it) for a create or modify event; ignores the rest.
void on_file_event(quillmere::host::ApplicationHandle& app, const std::string& watched_path,
                   const quillmere::platform::FileEvent& event);

}  // namespace quillmere_lib::commands
