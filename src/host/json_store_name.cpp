#include "host/json_store_name.h"

#include <string>

namespace quillmere::host {

std::optional<std::filesystem::path> resolve_store_name(const std::filesystem::path& folder,
                                                        std::string_view name) {
  namespace fs = std::filesystem;
  if (name.empty() || name.find('\0') != std::string_view::npos) return std::nullopt;
  const fs::path relative{std::string(name)};
  if (relative.has_root_name() || relative.has_root_directory()) return std::nullopt;
  // Both separators count on every system, so a name that climbs out on
  // Windows is refused here too.
  std::string_view rest = name;
  while (true) {
    const auto cut = rest.find_first_of("/\\");
    if (rest.substr(0, cut) == "..") return std::nullopt;
    if (cut == std::string_view::npos) break;
    rest.remove_prefix(cut + 1);
  }
  if (rest.empty() || rest == ".") return std::nullopt;  // names a folder, not a file
  return (folder / relative).lexically_normal();
}

}  // namespace quillmere::host
