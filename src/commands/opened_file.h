#pragma once
// The answer of open_file_dialog: the picked file's path and text.
#include <optional>
#include <string>

namespace quillmere_lib::commands {

struct OpenedFile {
  std::string path;
  std::string content;
};

// Appends {"path":...,"content":...} to `out`.
void serialize_opened_file(const OpenedFile& file, std::string& out);

// "null" with no file, else the object above.
std::string opened_file_to_json(std::optional<OpenedFile> file);

}  // namespace quillmere_lib::commands
