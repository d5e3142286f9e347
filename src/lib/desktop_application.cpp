#include "lib/desktop_application.h"

#include <vector>

#include "config/build_app_context.h"
#include "config/desktop_icons.h"

namespace quillmere_lib {

commands::DesktopApplication desktop_application() {
  static const std::vector<commands::ThemeIcon> icons = [] {
    std::vector<commands::ThemeIcon> out;
    for (const auto& icon : quillmere::config::desktop_icons())
      out.push_back({icon.size, icon.png});
    return out;
  }();
  // The name the desktop shows in its lists, as on the window's title bar.
  return {quillmere::config::kAppIdentifier, "Quillmere", icons};
}

}  // namespace quillmere_lib
