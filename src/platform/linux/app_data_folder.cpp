/*
 * Works out the application's data folder from two environment variables by path text alone,
 * without checking or creating it on disk.
 */
#include "platform/app_data_folder.h"

#include <string>

namespace quillmere::platform {

std::optional<std::filesystem::path> app_data_folder(std::string_view app_identifier,
                                                     const EnvironmentLookup& environment) {
  namespace fs = std::filesystem;
  std::optional<fs::path> data_folder;
  // A relative XDG_DATA_HOME is invalid and must be ignored.
  if (auto xdg = environment("XDG_DATA_HOME"); xdg && fs::path(*xdg).is_absolute()) {
    data_folder = fs::path(*xdg);
  } else if (auto home = environment("HOME"); home && fs::path(*home).is_absolute()) {
    // Also reached when XDG_DATA_HOME is empty or relative: "data" with HOME "/home/u" gives
    // "/home/u/.local/share".
    data_folder = fs::path(*home) / ".local" / "share";
  }
  if (!data_folder) return std::nullopt;
  return *data_folder / fs::path(std::string(app_identifier));
}

}  // namespace quillmere::platform
