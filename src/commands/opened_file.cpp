/*
 * Builds the JSON answer for a picked file by appending pieces to one string.
 */
#include "commands/opened_file.h"

#include "host/json_text.h"

namespace quillmere_lib::commands {

namespace json = quillmere::host::json;

void serialize_opened_file(const OpenedFile& file, std::string& out) {
  // The 24 is 20 characters of fixed text plus four quotes; escapes can still make the string
  // grow.
  out.reserve(out.size() + file.path.size() + file.content.size() + 24);
  out += "{\"path\":";
  json::append_string(out, file.path);
  out += ",\"content\":";
  json::append_string(out, file.content);
  out += '}';
}

std::string opened_file_to_json(std::optional<OpenedFile> file) {
  std::string out;
  if (!file) {
    out = json::kNull;
    return out;
  }
  serialize_opened_file(*file, out);
  return out;
}

}  // namespace quillmere_lib::commands
