/*
 * Joins the folder named by APPDATA with the application's identifier; an unset or relative value
 * gives nothing, since a relative one would move with the current directory.
 */
#include "platform/app_data_folder.h"

#include <string>

namespace quillmere::platform {

std::optional<std::filesystem::path> app_data_folder(std::string_view app_identifier,
                                                     const EnvironmentLookup& environment) {
  namespace fs = std::filesystem;
  const auto appdata = environment("APPDATA");
  if (!appdata || !fs::path(*appdata).is_absolute()) return std::nullopt;
  return fs::path(*appdata) / fs::path(std::string(app_identifier));
}

}  // namespace quillmere::platform
