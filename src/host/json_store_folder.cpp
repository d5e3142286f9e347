/*
 * Finds the folder for the settings stores from the environment and turns a name given by the page
 * into a path below it. The lookup is passed in as a function, so the folder can be worked out
 * from other variables than the process's own.
 */
#include "host/json_store_folder.h"

#include <cstdlib>

namespace quillmere::host {

EnvironmentLookup process_environment() {
  return [](const char* name) -> std::optional<std::string> {
    // Copied at once, as a later change to the environment may invalidate the pointer. A variable
    // set to nothing gives an empty string, which store_folder() passes over as not absolute.
    const char* value = std::getenv(name);
    if (value == nullptr) return std::nullopt;
    return std::string(value);
  };
}

std::optional<std::filesystem::path> store_folder(std::string_view app_identifier,
                                                  const EnvironmentLookup& environment) {
  namespace fs = std::filesystem;
  std::optional<fs::path> data_folder;
#ifdef _WIN32
  if (auto appdata = environment("APPDATA"); appdata && fs::path(*appdata).is_absolute())
    data_folder = fs::path(*appdata);
#else
  // A relative XDG_DATA_HOME is invalid and must be ignored.
  if (auto xdg = environment("XDG_DATA_HOME"); xdg && fs::path(*xdg).is_absolute()) {
    data_folder = fs::path(*xdg);
  } else if (auto home = environment("HOME"); home && fs::path(*home).is_absolute()) {
    data_folder = fs::path(*home) / ".local" / "share";
  }
#endif
  if (!data_folder) return std::nullopt;
  return *data_folder / fs::path(std::string(app_identifier));
}

std::optional<std::filesystem::path> resolve_store_name(const std::filesystem::path& folder,
                                                        std::string_view name) {
  namespace fs = std::filesystem;
  if (name.empty() || name.find('\0') != std::string_view::npos) return std::nullopt;
  const fs::path relative{std::string(name)};
  // Joining a rooted path with `/` would drop `folder` altogether.
  if (relative.has_root_name() || relative.has_root_directory()) return std::nullopt;
  // Both separators count on every system, so a name that climbs out on
  // Windows is refused here too.
  std::string_view rest = name;
  while (true) {
    const auto cut = rest.find_first_of("/\\");
    // Only a whole part counts: "a/../b" is refused at its second part, "a..b" passes.
    if (rest.substr(0, cut) == "..") return std::nullopt;
    if (cut == std::string_view::npos) break;
    rest.remove_prefix(cut + 1);
  }
  if (rest.empty() || rest == ".") return std::nullopt;  // names a folder, not a file
  // Normalized so that "./a" and "a" give the same path.
  return (folder / relative).lexically_normal();
}

}  // namespace quillmere::host
