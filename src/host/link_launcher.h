#pragma once
// Hands an address to the system's default handler for its scheme.
#include <functional>
#include <optional>
#include <string>

namespace quillmere::host {

// Nothing on success, else the message the page's call is rejected with.
using UriLauncher = std::function<std::optional<std::string>(const std::string& uri)>;

// The name of the environment variable that, when set to a file path, makes
// the system launcher append each address (one per line) to that file instead
// of starting a program; the functional tests use it so no browser opens.
inline constexpr const char* kOpenLogVariable = "QUILLMERE_OPEN_LOG";

// The desktop's default handler (never a shell command line), or the log file
// named by kOpenLogVariable when that is set at the time of the call.
UriLauncher system_uri_launcher();

}  // namespace quillmere::host
