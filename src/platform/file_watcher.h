#pragma once
// A file-system change watcher: one path, a thread of its own.
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "platform/result.h"

namespace quillmere::platform {

enum class FileEventKind {
  kCreate,  // an entry appeared at the path
  kModify,  // contents, attributes, times changed, or a rename to/from the path
  kRemove,  // the entry was deleted
  kOther,   // anything else the system reports
  kError,   // the watcher met an error (e.g. lost events); `path` may be empty
};

struct FileEvent {
  FileEventKind kind;
  // The watched folder joined with the entry name the system reported,
  // as UTF-8 text.
  std::string path;
};

class FileWatcher {
 public:
  // Called on the watcher's own thread, one call at a time, in the order of
  // the changes.
  using Callback = std::function<void(FileEvent)>;

  // A watcher with its thread started and nothing watched yet, or the
  // failure (file_watcher_errors.h) when it cannot be made.
  static Result<std::unique_ptr<FileWatcher>> create(Callback callback);

  // Asks the thread to stop and returns at once: waits neither for the thread
  // nor for a running callback; the thread lets go of the callback when done.
  virtual ~FileWatcher() = default;

  // Watches `path` (relative paths against the current directory, now). A
  // file is watched through its folder and only events whose path equals
  // the resolved path pass; a folder passes events of all its entries.
  // Returns once the watch is set up, or with its failure
  // (file_watcher_errors.h). Called once per watcher.
  virtual Result<void> watch(std::string_view path, bool recursive = false) = 0;

 protected:
  FileWatcher() = default;
  FileWatcher(const FileWatcher&) = delete;
  FileWatcher& operator=(const FileWatcher&) = delete;
};

}  // namespace quillmere::platform
