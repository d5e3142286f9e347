#pragma once
// The paths the user handed the program: picked in the open dialog, dropped
// on the window or given on the command line. Only these may name another
// machine; a path that a document names never may (platform/network_path.h).
#include <string>
#include <string_view>

namespace quillmere::host {

// Remembers `path` for the rest of the run. From any thread.
void grant_user_path(std::string path);

// Whether `path`, exactly as written, was granted. From any thread.
bool is_user_path(std::string_view path);

}  // namespace quillmere::host
