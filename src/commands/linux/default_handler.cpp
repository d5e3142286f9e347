// On the Linux desktop the freedesktop registration does it; the registry
// steps of Windows are not used here.
#include "commands/default_handler.h"

#include "commands/linux/desktop_registration.h"
#include "host/json_store_folder.h"

namespace quillmere_lib::commands {

std::optional<std::string> register_default_handler(const DesktopApplication& application) {
  return register_desktop_handler(application, quillmere::host::process_environment());
}

}  // namespace quillmere_lib::commands
