#pragma once
// Running a helper program of the desktop and waiting for it.
#include <optional>
#include <string>
#include <vector>

namespace quillmere::platform {

// Runs `program`, looked up on PATH, with `arguments` and the process's own
// environment; its standard input and output are /dev/null. Waits for it to
// end. Nothing when it could not be started (it is not installed), else its
// exit status, -1 when a signal ended it.
std::optional<int> run_program(const std::string& program,
                               const std::vector<std::string>& arguments);

}  // namespace quillmere::platform
