#pragma once
// The user's choice of default applications: the [Default Applications]
// group of mimeapps.list.
#include <span>
#include <string>
#include <string_view>

namespace quillmere_lib::commands {

// `text` with `desktop_id` as the default application of each of `types`.
// An entry for such a type is rewritten where it stands; the others are added
// at the end of the first [Default Applications] group, which is added at the
// end when there is none. Every other line stays as it was.
std::string with_default_application(std::string_view text, std::string_view desktop_id,
                                     std::span<const std::string> types);

}  // namespace quillmere_lib::commands
