#pragma once
// Hands an address to the system's default handler for its scheme. The
// desktop's own launcher is the backend's (host/gtk/uri_launcher.h).
#include <functional>
#include <string>

#include "platform/result.h"

namespace quillmere::host {

// A failure's text is what the page's call is rejected with.
using UriLauncher = std::function<Result<void>(const std::string& uri)>;

}  // namespace quillmere::host
