#pragma once
// Making the program the current user's default reader of Markdown files: the
// body of open_default_apps_settings, in the way of the system it runs on.
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "host/app_context.h"

namespace quillmere_lib::commands {

using ThemeIcon = quillmere::host::DesktopIcon;

// What the desktop is told about the program.
struct DesktopApplication {
  std::string_view identifier;  // names the desktop entry, its icon and its MIME package
  std::string_view name;
  std::span<const ThemeIcon> icons;
};

// Nothing once the registration has been written whole, else the failed
// step's text followed by the operating system's error text.
std::optional<std::string> register_default_handler(const quillmere::host::AppConfig& config);

}  // namespace quillmere_lib::commands
