#include "commands/file_event.h"

#include "host/json_text.h"

namespace quillmere_lib::commands {

using quillmere::platform::FileEventKind;

void on_file_event(quillmere::host::ApplicationHandle& app, const std::string& watched_path,
                   const quillmere::platform::FileEvent& event) {
  if (event.kind != FileEventKind::kCreate && event.kind != FileEventKind::kModify) return;
  // A failed emit changes nothing; the next change is reported as usual.
  app.emit_event("file-changed", quillmere::host::json::string(watched_path));
}

}  // namespace quillmere_lib::commands
