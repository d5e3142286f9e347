#pragma once
// The dialog service: the native open-file dialog.
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace quillmere::host {

struct FileFilter {
  std::string name;                     // "Markdown"
  std::vector<std::string> extensions;  // without their dots
};

class DialogService {
 public:
  virtual ~DialogService() = default;
  // Shows a single-selection open-file dialog with no owner window, no title
  // and no start folder; may be called from any thread and returns at once.
  // `done` is called exactly once, on the main thread, with the chosen path as
  // the file system gives it (bytes), or nothing when the dialog was cancelled
  // or could not be shown.
  virtual void pick_file(std::vector<FileFilter> filters,
                         std::function<void(std::optional<std::string>)> done) = 0;
};

}  // namespace quillmere::host
