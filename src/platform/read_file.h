#pragma once
// Reading one file whole as UTF-8 text.
#include <string>
#include <string_view>

#include "platform/result.h"

namespace quillmere::platform {

// Reads the file at `path` (UTF-8 text, relative to the current directory
// when relative) in one go: room reserved once from the file's size, read into
// place, checked once for UTF-8. Other openers are not hindered. A folder
// fails like a missing file (with the system's error); a pipe or a device
// is refused unread, as is a file over kMaxDocumentBytes. No cache. The file's
// bytes come back unchanged; the failures are those of read_file_errors.h.
Result<std::string> read_whole_file(std::string_view path);

}  // namespace quillmere::platform
