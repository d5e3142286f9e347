#pragma once
// The running program's own executable file.
#include <string>

#include "platform/result.h"

namespace quillmere::platform {

// The path as the system reports it for this process, unchanged: not quoted,
// not canonicalised, letter case as given; UTF-8, with unpaired UTF-16
// surrogates as U+FFFD on Windows. Else the system's error (errno / Win32
// last-error code).
Result<std::string> program_path();

}  // namespace quillmere::platform
