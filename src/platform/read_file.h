#pragma once
// Reading one file whole as UTF-8 text.
#include <optional>
#include <string>
#include <string_view>

namespace quillmere::platform {

enum class FileReadFailure {
  os_error,       // opening or reading failed; `os_code` says why
  invalid_utf8,   // the whole file was read but is not UTF-8
  out_of_memory,  // room for the contents could not be had
  nul_in_path,    // the path holds U+0000, which no file name can
};

struct FileReadError {
  FileReadFailure kind;
  int os_code = 0;  // for os_error: errno / Win32 error code
};

struct FileReadResult {
  std::string content;                 // the file's bytes, unchanged, when ok
  std::optional<FileReadError> error;  // set on failure
  bool ok() const { return !error.has_value(); }
};

// Reads the file at `path` (UTF-8 text, relative to the current directory
// when relative) in one go: room reserved once from the file's size, read into
// place, checked once for UTF-8. Other openers are not hindered. A folder
// fails like a missing file (as an os_error). No cache.
FileReadResult read_whole_file(std::string_view path);

}  // namespace quillmere::platform
