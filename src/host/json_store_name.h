#pragma once
// Which page-given store names may be used in the application's data folder.
#include <filesystem>
#include <optional>
#include <string_view>

namespace quillmere::host {

// `name` directly inside `folder`, or nothing unless the name is a plain file
// name ending in ".json": no separator, drive, "..", device name or
// character Windows refuses. The page must not choose where files are
// written, nor name any other file of the folder (the web view's own data
// folder among them).
std::optional<std::filesystem::path> resolve_store_name(const std::filesystem::path& folder,
                                                        std::string_view name);

}  // namespace quillmere::host
