#pragma once
// Paths that name another machine. On Windows opening one ("\\host\share",
// "//host/share", "\\?\UNC\host\share") connects to that machine and offers
// it the user's credentials, so no path a document names may be one.
#include <string_view>

namespace quillmere::platform {

// True for a path that begins with two separators ("\" or "/", in any mix):
// shares, and the device and long-path forms "\\?\" and "\\.\" too, which a
// document has no business naming either. Decided on the text alone, alike
// on every system.
bool is_network_path(std::string_view path);

}  // namespace quillmere::platform
