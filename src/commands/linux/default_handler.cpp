// On the Linux desktop the freedesktop registration does it; the registry
// steps of Windows are not used here.
#include "commands/default_handler.h"

#include "commands/linux/desktop_registration.h"
#include "platform/environment.h"

namespace quillmere_lib::commands {

std::optional<std::string> register_default_handler(const quillmere::host::AppConfig& config) {
  const DesktopApplication application{config.identifier, config.desktop_name,
                                       config.desktop_icons};
  return register_desktop_handler(application, quillmere::platform::process_environment());
}

}  // namespace quillmere_lib::commands
