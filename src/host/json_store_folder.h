#pragma once
// Where the settings stores live, and which page-given names may be used there.
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace quillmere::host {

// Reads one environment variable; nothing when it is unset.
using EnvironmentLookup = std::function<std::optional<std::string>(const char* name)>;

EnvironmentLookup process_environment();

// The folder named after `app_identifier` in the user's data folder:
// %APPDATA% on Windows; $XDG_DATA_HOME (when absolute) or ~/.local/share
// elsewhere. Nothing when none of these can be found.
std::optional<std::filesystem::path> store_folder(std::string_view app_identifier,
                                                  const EnvironmentLookup& environment);

// `name` inside `folder`, or nothing when the name is empty, absolute (or has a
// drive), or has a ".." part: the page must not choose where files are written.
std::optional<std::filesystem::path> resolve_store_name(const std::filesystem::path& folder,
                                                        std::string_view name);

}  // namespace quillmere::host
