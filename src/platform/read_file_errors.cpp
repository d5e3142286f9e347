#include "platform/read_file_errors.h"

namespace quillmere::platform {

Error invalid_utf8_error() { return Error{"stream did not contain valid UTF-8", std::nullopt}; }

Error out_of_memory_error() { return Error{"out of memory", std::nullopt}; }

Error nul_in_path_error() {
  return Error{"strings passed to WinAPI cannot contain NULs", std::nullopt};
}

}  // namespace quillmere::platform
