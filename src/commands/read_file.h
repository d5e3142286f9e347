#pragma once
// The read_file command's body.
#include <string>
#include <string_view>

#include "host/command.h"

namespace quillmere_lib::commands {

// The file's whole text as a JSON string, or the failure text. A network
// path is read only when the user gave it (host/user_paths.h).
quillmere::host::CommandReply read_file(std::string_view path);

}  // namespace quillmere_lib::commands
