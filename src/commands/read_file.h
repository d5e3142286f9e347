#pragma once
// The read_file command's body.
#include <string>
#include <string_view>

#include "host/command.h"

namespace quillmere_lib::commands {

// The file's whole text as a JSON string, or the failure text.
quillmere::host::CommandReply read_file(std::string_view path);

}  // namespace quillmere_lib::commands
