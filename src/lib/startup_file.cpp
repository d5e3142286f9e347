#include "lib/startup_file.h"

#include <glib.h>

#include <mutex>

#include "commands/states.h"
#include "host/json_text.h"
#include "platform/utf8.h"

namespace quillmere_lib {

namespace {

bool ends_with(std::string_view text, std::string_view suffix) {
  return text.size() >= suffix.size() && text.substr(text.size() - suffix.size()) == suffix;
}

}  // namespace

bool is_markdown_path(std::string_view path) {
  // The lower-casing wants valid UTF-8; a file name that is not gets U+FFFD
  // in this copy only, which leaves an ASCII suffix as it was.
  const std::string text = quillmere::platform::to_valid_utf8(path);
  // Full Unicode rules: U+212A KELVIN SIGN lower-cases to "k", for one.
  gchar* lowered = g_utf8_strdown(text.data(), static_cast<gssize>(text.size()));
  const std::string_view lower(lowered);
  const bool markdown =
      ends_with(lower, ".md") || ends_with(lower, ".mdx") || ends_with(lower, ".markdown");
  g_free(lowered);
  return markdown;
}

void capture_initial_file(quillmere::host::ApplicationHandle& app) {
  const auto& args = app.arguments();
  if (args.size() < 2 || !is_markdown_path(args[1])) return;
  auto& state = app.state<commands::InitialFileState>();
  std::string path = args[1];
  std::lock_guard lock(state.mutex);
  state.path = std::move(path);
}

void on_second_instance(quillmere::host::ApplicationHandle& app, std::vector<std::string> args,
                        std::string /*cwd*/) {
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
