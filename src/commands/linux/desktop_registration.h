#pragma once
// The freedesktop registration of the program as the user's default reader of
// .md, .mdx and .markdown files: a desktop entry with its icon, the default in
// mimeapps.list, and a MIME type for .mdx when the system has none.
#include <optional>
#include <string>

#include "commands/default_handler.h"
#include "platform/environment.h"

namespace quillmere_lib::commands {

// Writes, for the user alone (the folders come from `environment`):
//   $XDG_DATA_HOME/icons/hicolor/<n>x<n>/apps/<identifier>.png, each icon;
//   $XDG_DATA_HOME/mime/packages/<identifier>.xml, only when no Markdown type
//     claims *.mdx;
//   $XDG_DATA_HOME/applications/<identifier>.desktop;
//   $XDG_CONFIG_HOME/mimeapps.list, every other line kept;
// each through an atomic replace, then refreshes the databases whose tools are
// installed. Nothing on success, else "<step>: <system error text> (os error
// <n>)"; what earlier steps wrote stays, and no file is left half-written.
std::optional<std::string> register_desktop_handler(
    const DesktopApplication& application, const quillmere::platform::EnvironmentLookup& environment);

}  // namespace quillmere_lib::commands
