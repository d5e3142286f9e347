#include "lib/startup_file.h"

#include <filesystem>
#include <mutex>

#include "commands/states.h"
#include "host/json_text.h"
#include "host/user_paths.h"
#include "lib/markdown_path.h"

namespace quillmere_lib {
namespace {

// A later launch's relative path names a file in that launch's folder, not in
// this instance's.
std::string against_folder(const std::string& path, const std::string& cwd) {
  const std::filesystem::path typed(path);
  if (cwd.empty() || typed.is_absolute()) return path;
  return (std::filesystem::path(cwd) / typed).string();
}

}  // namespace

void capture_initial_file(quillmere::host::ApplicationHandle& app) {
  const auto& args = app.arguments();
  if (args.size() < 2 || !is_markdown_path(args[1])) return;
  auto& state = app.state<commands::InitialFileState>();
  std::string path = args[1];
  quillmere::host::grant_user_path(path);
  std::lock_guard lock(state.mutex);
  state.path = std::move(path);
}

void on_second_instance(quillmere::host::ApplicationHandle& app,
                        const std::vector<std::string>& args, const std::string& cwd) {
  // A launch while the page is still loading is held for its listener, or the
  // document would be lost.
  for (std::size_t i = 1; i < args.size(); ++i) {
    const std::string path = against_folder(args[i], cwd);
    if (is_markdown_path(path)) {
      quillmere::host::grant_user_path(path);
      app.emit_event_held("file-association-open", quillmere::host::json::string(path));
      break;
    }
  }
  if (auto* window = app.find_window("main")) {
    window->unminimize();
    window->set_focus();
  }
}

}  // namespace quillmere_lib
