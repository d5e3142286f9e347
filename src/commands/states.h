#pragma once
// The two managed states of the native side. Their full type names appear in
// the state manager's messages, so the namespace is part of the contract.
#include <memory>
#include <mutex>
#include <optional>
#include <string>

namespace quillmere::platform {
class FileWatcher;
}

namespace quillmere_lib::commands {

// The start-up document's path until the page's first get_initial_file.
struct InitialFileState {
  std::mutex mutex;
  std::optional<std::string> path;
};

// The one active watcher; dropping it stops the watch.
struct WatcherState {
  WatcherState();
  ~WatcherState();
  std::mutex mutex;
  std::unique_ptr<quillmere::platform::FileWatcher> watcher;
};

}  // namespace quillmere_lib::commands
