/*
 * Starts and stops the single file watch kept in WatcherState; both commands swap the watcher
 * under the state's mutex, and its events go to on_file_event.
 */
#include "commands/watch_commands.h"

#include "commands/file_event.h"
#include "host/json_text.h"
#include "platform/file_watcher.h"

namespace quillmere_lib::commands {

using quillmere::host::CommandReply;
using quillmere::platform::FileWatcher;

CommandReply watch_file(quillmere::host::ApplicationHandle& app, WatcherState& state,
                        const std::string& path) {
  std::lock_guard lock(state.mutex);
  // The previous watch ends first, whatever follows.
  state.watcher.reset();

  // The path is copied because the callback outlives this call; `app` is held by reference and
  // must outlive the watcher.
  auto callback = [&app, watched = path](const quillmere::platform::FileEvent& event) {
    on_file_event(app, watched, event);
  };
  auto watcher = FileWatcher::create(std::move(callback));
  if (!watcher) return CommandReply::failure(std::move(watcher.error()));
  if (auto watched = (*watcher)->watch(path, false); !watched) {
    return CommandReply::failure(std::move(watched.error()));
  }
  // Stored only once the watch runs; on the failure returns above, the local watcher is destroyed
  // and the state stays empty.
  state.watcher = std::move(*watcher);
  return CommandReply::success(std::string(quillmere::host::json::kNull));
}

CommandReply unwatch_file(WatcherState& state) {
  {
    std::lock_guard lock(state.mutex);
    state.watcher.reset();
  }
  return CommandReply::success(std::string(quillmere::host::json::kNull));
}

}  // namespace quillmere_lib::commands
