#pragma once
// The Content-Type of a served page file.
#include <string_view>

namespace quillmere::host {

// `path` is the requested path (not the file served), `body` the bytes sent.
// ".svg" goes by extension at once; otherwise fonts are told by their leading
// bytes, then the extension decides; anything unknown is "text/html".
std::string_view media_type_for(std::string_view path, std::string_view body);

}  // namespace quillmere::host
