/*
 * Runs the real program inside a scratch home and gives a test handles on it: its process, its X
 * window, its log and a WebDriver session. The constructor makes the folders, picks a port and
 * launches, but returns before the program is ready, so callers go on to wait_for_window or drive.
 * The data folders and the log live under the ScratchFolder, which therefore has to outlive the
 * instance.
 */
#include "support/quillmere_instance.h"

#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <thread>

namespace quillmere::functional {

ScratchFolder::ScratchFolder() {
  static int counter = 0;
  // The pid keeps parallel test processes apart, the counter keeps folders within one process
  // apart.
  path_ = std::filesystem::temp_directory_path() /
          ("quillmere-functional-" + std::to_string(getpid()) + "-" + std::to_string(counter++));
  std::filesystem::remove_all(path_);
  std::filesystem::create_directories(path_);
}

ScratchFolder::~ScratchFolder() {
  // The error_code overload reports failure without throwing, which a destructor must not do.
  std::error_code ignored;
  std::filesystem::remove_all(path_, ignored);
}

QuillmereInstance::QuillmereInstance(const ScratchFolder& home, const InstanceOptions& options) {
  static int counter = 0;
  inspector_port_ = free_local_port();
  log_file_ = (home.path() / ("quillmere-" + std::to_string(counter++) + ".log")).string();
  for (const char* leaf : {"data", "cache", "config"}) {
    std::filesystem::create_directories(home.path() / leaf);
  }
  LaunchOptions launch;
  launch.argv.push_back(QUILLMERE_EXE);
  launch.argv.insert(launch.argv.end(), options.args.begin(), options.args.end());
  // A nullopt value removes the variable from the child even when the test's own environment has
  // it.
  launch.env = {
      {"XDG_DATA_HOME", (home.path() / "data").string()},
      {"XDG_CACHE_HOME", (home.path() / "cache").string()},
      {"XDG_CONFIG_HOME", (home.path() / "config").string()},
      {"SNAP", options.snap},
      {"QUILLMERE_AUTOMATION", options.automation ? std::optional<std::string>("1") : std::nullopt},
      {"WEBKIT_INSPECTOR_SERVER",
       options.automation
           ? std::optional<std::string>("127.0.0.1:" + std::to_string(inspector_port_))
           : std::nullopt},
  };
  // Applied last, so a test can override or unset any entry above.
  for (const auto& [name, value] : options.extra_env) launch.env[name] = value;
  launch.cwd = options.cwd;
  launch.output_file = log_file_;
  process_ = std::make_unique<LaunchedProcess>(launch);
}

std::optional<X11Window> QuillmereInstance::wait_for_window(std::chrono::milliseconds limit) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  do {
    auto windows = windows_of(process_->pid());
    if (!windows.empty()) return windows.front();
    // A process that has exited will map no window, so the wait ends early.
    if (!process_->running()) return std::nullopt;
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  } while (std::chrono::steady_clock::now() < deadline);
  return std::nullopt;
}

std::unique_ptr<WebDriverSession> QuillmereInstance::drive() {
  return std::make_unique<WebDriverSession>(inspector_port_, log_file_ + ".driver");
}

std::optional<int> QuillmereInstance::close_and_wait(std::chrono::milliseconds limit) {
  // Without a window in five seconds nothing is sent, yet the exit is still awaited; the whole
  // call can take those five seconds plus the limit.
  if (auto window = wait_for_window(std::chrono::seconds(5))) request_close(window->id);
  return process_->wait_for_exit(limit);
}

std::string QuillmereInstance::log() {
  std::ifstream in(log_file_);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

bool have_display() { return std::getenv("DISPLAY") != nullptr; }

}  // namespace quillmere::functional
