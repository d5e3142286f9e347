#pragma once
// What the desktop is told about the program when it becomes the default
// Markdown reader.
#include "commands/default_handler.h"

namespace quillmere_lib {

commands::DesktopApplication desktop_application();

}  // namespace quillmere_lib
