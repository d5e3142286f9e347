#pragma once
// The process's environment variables, read through a seam tests can fill.
#include <functional>
#include <optional>
#include <string>

namespace quillmere::platform {

// Reads one environment variable; nothing when it is unset.
using EnvironmentLookup = std::function<std::optional<std::string>(const char* name)>;

// The variables of this process, read at the time of each lookup.
EnvironmentLookup process_environment();

}  // namespace quillmere::platform
