#pragma once
// Hands an address to the system's default handler for its scheme. The
// desktop's own launcher is the backend's (host/gtk/uri_launcher.h).
#include <functional>
#include <optional>
#include <string>

namespace quillmere::host {

// Nothing on success, else the message the page's call is rejected with.
using UriLauncher = std::function<std::optional<std::string>(const std::string& uri)>;

}  // namespace quillmere::host
