// On Windows the registry steps do it; the shell finds the program's icon in
// its own executable.
#include "commands/default_handler.h"

#include "commands/registration.h"

namespace quillmere_lib::commands {

std::optional<std::string> register_default_handler(const quillmere::host::AppConfig& config) {
  auto registered = register_file_associations(config.product_name);
  if (!registered) return std::move(registered.error().text);
  return std::nullopt;
}

}  // namespace quillmere_lib::commands
