#include "commands/read_file.h"

#include "host/json_text.h"
#include "platform/read_file.h"
#include "platform/read_file_errors.h"

namespace quillmere_lib::commands {

namespace json = quillmere::host::json;
using quillmere::host::CommandReply;

CommandReply read_file(std::string_view path) {
  auto text = quillmere::platform::read_whole_file(path);
  if (!text) return CommandReply::failure(std::move(text.error()));
  std::string answer;
  try {
    json::append_string(answer, *text);
  } catch (const std::bad_alloc&) {
    return CommandReply::failure(quillmere::platform::out_of_memory_error());
  }
  return CommandReply::success(std::move(answer));
}

}  // namespace quillmere_lib::commands
