/*
 * Builds the text of a .desktop file. desktop_entry_text refuses an executable path the format
 * cannot hold, then escapes name, icon and path; for the path, exec_argument adds the quoting that
 * Exec needs before the general escapes.
 */
#include "commands/linux/desktop_entry.h"

#include "platform/utf8.h"

namespace quillmere_lib::commands {
namespace {

constexpr std::string_view kReserved = " \t\n\"'\\><~|&;$*?#()`";
constexpr std::string_view kEscapedInQuotes = "\"`$\\";

// The general escapes of a string value, applied after the Exec quoting.
std::string escaped_value(std::string_view text) {
  std::string out;
  for (char c : text) {
    switch (c) {
      case '\\':
        out += "\\\\";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\t':
        out += "\\t";
        break;
      case '\r':
        out += "\\r";
        break;
      default:
        out += c;
    }
  }
  return out;
}

bool writable_in_entry(std::string_view text) {
  if (!quillmere::platform::is_valid_utf8(text)) return false;
  for (unsigned char c : text) {
    // Tab, line feed and carriage return pass because escaped_value can write them as \t, \n and
    // \r. The unsigned type keeps UTF-8 bytes from 0x80 up from comparing as negative.
    if ((c < 0x20 && c != '\t' && c != '\n' && c != '\r') || c == 0x7f) return false;
  }
  return true;
}

}  // namespace

std::string exec_argument(std::string_view argument) {
  std::string quoted;
  // An empty argument needs quotes too, or it would vanish from the command line.
  const bool quote =
      argument.empty() || argument.find_first_of(kReserved) != std::string_view::npos;
  if (quote) quoted += '"';
  for (char c : argument) {
    if (quote && kEscapedInQuotes.find(c) != std::string_view::npos) quoted += '\\';
    if (c == '%') quoted += '%';
    quoted += c;
  }
  if (quote) quoted += '"';
  // Both layers add backslashes: /a b$c is first quoted as "/a b\$c", then stored as "/a b\\$c".
  // 100% holds no reserved character and becomes just 100%%.
  return escaped_value(quoted);
}

std::optional<std::string> desktop_entry_text(const DesktopEntry& entry) {
  if (!writable_in_entry(entry.executable)) return std::nullopt;
  std::string types;
  for (const auto& type : entry.mime_types) types += type + ";";
  return "[Desktop Entry]\n"
         "Type=Application\n"
         "Name=" +
         escaped_value(entry.name) + "\n" + "Exec=" + exec_argument(entry.executable) + " %f\n" +
         "Icon=" + escaped_value(entry.icon) + "\n" +
         "Terminal=false\n"
         "MimeType=" +
         types + "\n";
}

}  // namespace quillmere_lib::commands
