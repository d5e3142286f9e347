#pragma once
// The application's own folder in the user's data folder, where its settings
// (and, on Linux, its stand-in registry) are kept.
#include <filesystem>
#include <optional>
#include <string_view>

#include "platform/environment.h"

namespace quillmere::platform {

// The folder named `app_identifier` in the user's data folder: %APPDATA% on
// Windows; $XDG_DATA_HOME, else ~/.local/share, elsewhere (a variable counts
// only when it holds an absolute path). Nothing when none can be found.
std::optional<std::filesystem::path> app_data_folder(std::string_view app_identifier,
                                                     const EnvironmentLookup& environment);

}  // namespace quillmere::platform
