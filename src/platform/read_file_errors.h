#pragma once
// The failures of the whole-file read that are not the system's own, with
// the texts the page shows for them on every system.
#include "platform/result.h"

namespace quillmere::platform {

// The whole file was read but is not UTF-8.
Error invalid_utf8_error();
// Room for the contents (or for their answer) could not be had.
Error out_of_memory_error();
// The path holds U+0000, which no file name can.
Error nul_in_path_error();

}  // namespace quillmere::platform
