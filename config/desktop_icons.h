#pragma once
// The program's icon as PNGs of each size, compiled in from icons/ so that the
// desktop registration can install them into the user's icon theme.
#include <span>

#include "host/app_context.h"

namespace quillmere::config {

std::span<const host::DesktopIcon> desktop_icons();

}  // namespace quillmere::config
