#include "lib/startup_file.h"

#include <mutex>

#include "commands/states.h"
#include "host/json_text.h"
#include "lib/markdown_path.h"

namespace quillmere_lib {

void capture_initial_file(quillmere::host::ApplicationHandle& app) {
  const auto& args = app.arguments();
  if (args.size() < 2 || !is_markdown_path(args[1])) return;
  auto& state = app.state<commands::InitialFileState>();
  std::string path = args[1];
  std::lock_guard lock(state.mutex);
  state.path = std::move(path);
}

void on_second_instance(quillmere::host::ApplicationHandle& app,
                        const std::vector<std::string>& args, const std::string& /*cwd*/) {
  // A relative path goes on as typed: the page reads it against this
  // instance's own directory.
  for (std::size_t i = 1; i < args.size(); ++i) {
    if (is_markdown_path(args[i])) {
      app.emit_event("file-association-open", quillmere::host::json::string(args[i]));
      break;
    }
  }
  if (auto* window = app.find_window("main")) {
    window->unminimize();
    window->set_focus();
  }
}

}  // namespace quillmere_lib
