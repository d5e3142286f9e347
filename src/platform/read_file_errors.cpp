/*
 * Builds the errors the file read raises on its own; os_code stays empty in each, as there is no
 * system code to pass on.
 */
#include "platform/read_file_errors.h"

#include <string>

namespace quillmere::platform {

Error invalid_utf8_error() { return Error{"stream did not contain valid UTF-8", std::nullopt}; }

Error out_of_memory_error() { return Error{"out of memory", std::nullopt}; }

Error nul_in_path_error() {
  return Error{"strings passed to WinAPI cannot contain NULs", std::nullopt};
}

Error not_regular_file_error() { return Error{"Not a regular file", std::nullopt}; }

Error network_path_error() {
  return Error{"Network paths are opened only when picked, dropped or given on the command line",
               std::nullopt};
}

Error file_too_large_error(std::uint64_t size) {
  // The limit in bytes is computed (64 << 20 = 67108864), but "64 MiB" is literal text and must
  // change together with kMaxDocumentBytes.
  return Error{"File is too large: " + std::to_string(size) + " bytes; the limit is " +
                   std::to_string(kMaxDocumentBytes) + " bytes (64 MiB)",
               std::nullopt};
}

}  // namespace quillmere::platform
