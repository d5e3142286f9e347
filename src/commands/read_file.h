#pragma once
// The read_file command's body.
#include <string>
#include <string_view>

#include "host/command.h"
#include "platform/read_file.h"

namespace quillmere_lib::commands {

// The text the page receives for a failed read.
std::string read_failure_text(const quillmere::platform::FileReadError& error);

// The file's whole text as a JSON string, or the failure text.
quillmere::host::CommandReply read_file(std::string_view path);

}  // namespace quillmere_lib::commands
