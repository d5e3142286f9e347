#pragma once
// The page's own origin: the scheme the host serves the asset table on.
#include <string_view>

namespace quillmere::host {

inline constexpr std::string_view kAppScheme = "quillmere";
// The window opens kAppOrigin + "/" + its page.
inline constexpr std::string_view kAppOrigin = "quillmere://app";

}  // namespace quillmere::host
