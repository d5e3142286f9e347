#include "lib/startup_file.h"

#include <filesystem>
#include <mutex>

#include "commands/markdown_suffixes.h"
#include "commands/states.h"
#include "host/json_text.h"
#include "host/user_paths.h"
#include "platform/utf8.h"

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

bool is_markdown_path(std::string_view path) {
  // Full Unicode rules: U+212A KELVIN SIGN lower-cases to "k", for one. A
  // file name that is not UTF-8 gets U+FFFD in this copy only, which leaves
  // an ASCII suffix as it was.
  const std::string lower = quillmere::platform::to_lower_case(path);
  const std::string_view text = lower;
  for (std::string_view suffix : commands::kMarkdownSuffixes) {
    if (text.ends_with(suffix)) return true;
  }
  return false;
}

void capture_initial_file(quillmere::host::ApplicationHandle& app) {
  const auto& args = app.arguments();
  if (args.size() < 2 || !is_markdown_path(args[1])) return;
  auto& state = app.state<commands::InitialFileState>();
  std::string path = args[1];
  quillmere::host::grant_user_path(path);
  std::lock_guard lock(state.mutex);
  state.path = std::move(path);
}

void on_second_instance(quillmere::host::ApplicationHandle& app, std::vector<std::string> args,
                        std::string cwd) {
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
