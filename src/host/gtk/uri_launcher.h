#pragma once
// The desktop's default handler for an address, through gio.
#include "host/link_launcher.h"

namespace quillmere::host::gtk {

// The name of the environment variable that, when set to a file path, makes
// the system launcher append each address (one per line) to that file instead
// of starting a program; the functional tests use it so no browser opens.
inline constexpr const char* kOpenLogVariable = "QUILLMERE_OPEN_LOG";

// The desktop's default handler (never a shell command line), or the log file
// named by kOpenLogVariable when that is set at the time of the call.
UriLauncher system_uri_launcher();

}  // namespace quillmere::host::gtk
