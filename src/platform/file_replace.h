#pragma once
// Replacing a file whole so that it always holds either its old or its new
// content, whatever moment the process dies at.
#include <filesystem>
#include <string_view>

#include "platform/result.h"

namespace quillmere::platform {

// Creates the folder when missing, writes `content` to a temporary file beside
// `target` (beside the file it links to, when it is a symbolic link, so that
// the link stays), flushes it to disk and renames it over that file, which
// keeps its permissions. A target the user made read-only is left alone and
// refused. Failures name the step and the file: "failed to write <path>: ...".
Result<void> replace_file(const std::filesystem::path& target, std::string_view content);

}  // namespace quillmere::platform
