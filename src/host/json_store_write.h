#pragma once
// Replacing a store's file so that it always holds either its old or its new
// content, whatever moment the process dies at.
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace quillmere::host {

// The system call a replacement failed at: what it was doing, on which file,
// and the errno it gave.
struct ReplaceFailure {
  std::string_view action;
  std::filesystem::path path;
  int code = 0;
};

// The replacement below, its failure as a value: for callers that word their
// own message around the system's error.
std::optional<ReplaceFailure> replace_file(const std::filesystem::path& target,
                                           std::string_view content);

// Creates the folder when missing, writes `content` to a temporary file beside
// `target` (beside the file it links to, when it is a link), flushes it to disk
// and renames it over that file. A target the user made read-only is left alone
// and refused. Nothing on success, else the message.
std::optional<std::string> replace_store_file(const std::filesystem::path& target,
                                              std::string_view content);

}  // namespace quillmere::host
