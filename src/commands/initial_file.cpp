/*
 * Empties the shared start-up path under its lock and builds the reply from the local copy.
 */
#include "commands/initial_file.h"

#include "host/json_text.h"

namespace quillmere_lib::commands {

namespace json = quillmere::host::json;

quillmere::host::CommandReply get_initial_file(InitialFileState& state) {
  std::optional<std::string> path;
  {
    std::lock_guard lock(state.mutex);
    // Reading and clearing in one locked step means two simultaneous calls cannot both get the
    // path.
    path.swap(state.path);
  }
  return quillmere::host::CommandReply::success(path ? json::string(*path)
                                                     : std::string(json::kNull));
}

}  // namespace quillmere_lib::commands
