#pragma once
// Making the program the current user's default reader of Markdown files: the
// body of open_default_apps_settings, in the way of the system it runs on.
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace quillmere_lib::commands {

// One PNG of the program's icon, `size` pixels square.
struct ThemeIcon {
  int size = 0;
  std::span<const unsigned char> png;
};

// What the desktop is told about the program.
struct DesktopApplication {
  std::string_view identifier;  // names the desktop entry, its icon and its MIME package
  std::string_view name;
  std::span<const ThemeIcon> icons;
};

// Nothing once the registration has been written whole, else the failed
// step's text followed by the operating system's error text.
std::optional<std::string> register_default_handler(const DesktopApplication& application);

}  // namespace quillmere_lib::commands
