#pragma once
// The running program's own executable file.
#include <optional>
#include <string>

namespace quillmere::platform {

struct ProgramPath {
  std::optional<std::string> path;  // UTF-8; unpaired UTF-16 surrogates as U+FFFD on Windows
  int os_code = 0;                  // when `path` is empty: errno / Win32 last-error code
};

// The path as the system reports it for this process, unchanged: not quoted,
// not canonicalised, letter case as given.
ProgramPath program_path();

}  // namespace quillmere::platform
