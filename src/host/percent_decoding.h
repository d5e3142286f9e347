#pragma once
// "%XX" escapes in URL text, as the page's addresses and dropped file URIs carry them.
#include <optional>
#include <string>
#include <string_view>

namespace quillmere::host {

// Escapes become their bytes; a "%" not followed by two hex digits stays as it is.
std::string percent_decode_lenient(std::string_view text);

// Nothing when an escape is malformed or would give a NUL byte: for text that
// names a file, where a damaged address must not name another one.
std::optional<std::string> percent_decode_strict(std::string_view text);

}  // namespace quillmere::host
