#pragma once
// Whether a file's bytes are of the image type its name claims: a text file
// or a hard link named like an image must not be served as one.
#include <string_view>

namespace quillmere::host {

// `type` is a media type of local_image_type ("image/png", ...), `bytes` the
// whole file. An SVG must be XML whose first element is `svg`.
bool matches_image_type(std::string_view type, std::string_view bytes);

}  // namespace quillmere::host
