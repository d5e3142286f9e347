#include "commands/read_file.h"

#include "host/json_text.h"
#include "platform/os_error.h"

namespace quillmere_lib::commands {

namespace json = quillmere::host::json;
using quillmere::host::CommandReply;
using quillmere::platform::FileReadFailure;

std::string read_failure_text(const quillmere::platform::FileReadError& error) {
  switch (error.kind) {
    case FileReadFailure::os_error:
      return quillmere::platform::os_error_text(error.os_code);
    case FileReadFailure::invalid_utf8:
      return "stream did not contain valid UTF-8";
    case FileReadFailure::out_of_memory:
      return "out of memory";
    // The page shows one text for this on every system.
    case FileReadFailure::nul_in_path:
      return "strings passed to WinAPI cannot contain NULs";
  }
  return "unknown read failure";
}

CommandReply read_file(std::string_view path) {
  auto result = quillmere::platform::read_whole_file(path);
  if (!result.ok()) return CommandReply::failure(read_failure_text(*result.error));
  std::string answer;
  try {
    json::append_string(answer, result.content);
  } catch (const std::bad_alloc&) {
    return CommandReply::failure("out of memory");
  }
  return CommandReply::success(std::move(answer));
}

}  // namespace quillmere_lib::commands
