#pragma once
// One run of the real executable for a test: its own data folders, the
// automation hook on, and its window as the X server sees it.
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "support/launched_process.h"
#include "support/webdriver_session.h"
#include "support/x11_windows.h"

namespace quillmere::functional {

struct InstanceOptions {
  std::vector<std::string> args;    // after the program path
  std::optional<std::string> snap;  // SNAP; nullopt leaves it unset
  bool automation = true;
  std::string cwd;
  std::map<std::string, std::optional<std::string>> extra_env;
};

// A folder under the system's temporary folder, removed at the end.
class ScratchFolder {
 public:
  ScratchFolder();
  ~ScratchFolder();
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

class QuillmereInstance {
 public:
  QuillmereInstance(const ScratchFolder& home, const InstanceOptions& options);

  LaunchedProcess& process() { return *process_; }
  int inspector_port() const { return inspector_port_; }
  const std::string& log_file() const { return log_file_; }

  // Its one window, once mapped.
  std::optional<X11Window> wait_for_window(std::chrono::milliseconds limit);
  // A WebDriver session on its window (automation must be on).
  std::unique_ptr<WebDriverSession> drive();
  // Closes the window as its close button would; the exit status.
  std::optional<int> close_and_wait(std::chrono::milliseconds limit);
  std::string log();

 private:
  int inspector_port_ = 0;
  std::string log_file_;
  std::unique_ptr<LaunchedProcess> process_;
};

// True when a display is there to open windows on.
bool have_display();

}  // namespace quillmere::functional
