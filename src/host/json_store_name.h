#pragma once
// Which page-given store names may be used in the application's data folder.
#include <filesystem>
#include <optional>
#include <string_view>

namespace quillmere::host {

// `name` inside `folder`, or nothing when the name is empty, absolute (or has a
// drive), or has a ".." part: the page must not choose where files are written.
std::optional<std::filesystem::path> resolve_store_name(const std::filesystem::path& folder,
                                                        std::string_view name);

}  // namespace quillmere::host
