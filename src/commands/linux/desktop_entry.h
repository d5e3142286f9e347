#pragma once
// The desktop entry that lists the program among the desktop's applications.
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace quillmere_lib::commands {

struct DesktopEntry {
  std::string_view name;
  std::string_view executable;  // absolute path, started with the chosen file (%f)
  std::string_view icon;        // a name in the icon theme
  std::span<const std::string> mime_types;
};

// The entry's text, or nothing when the executable's path cannot be written
// into one: not UTF-8, or holding a control character other than tab, line
// feed and carriage return.
std::optional<std::string> desktop_entry_text(const DesktopEntry& entry);

// One argument of an Exec key: quoted when it holds a reserved character, a
// literal % doubled, then escaped as a string value.
std::string exec_argument(std::string_view argument);

}  // namespace quillmere_lib::commands
