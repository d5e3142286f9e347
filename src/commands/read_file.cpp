#include "commands/read_file.h"

#include "host/user_paths.h"
#include "platform/network_path.h"
#include "platform/read_file.h"
#include "platform/read_file_errors.h"

namespace quillmere_lib::commands {

using quillmere::host::CommandReply;

CommandReply read_file(std::string_view path) {
  // A document's link to a share would make the system connect to it with
  // the user's credentials; only a path the user gave may name one.
  if (quillmere::platform::is_network_path(path) && !quillmere::host::is_user_path(path)) {
    return CommandReply::failure(quillmere::platform::network_path_error());
  }
  auto text = quillmere::platform::read_whole_file(path);
  if (!text) return CommandReply::failure(std::move(text.error()));
  // Checked for UTF-8 by the read.
  return CommandReply::success_utf8_text(std::move(*text));
}

}  // namespace quillmere_lib::commands
