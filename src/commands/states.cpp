#include "commands/states.h"

#include "platform/file_watcher.h"

namespace quillmere_lib::commands {

// Out of line: the watcher's type is complete only here.
WatcherState::WatcherState() = default;
WatcherState::~WatcherState() = default;

}  // namespace quillmere_lib::commands
