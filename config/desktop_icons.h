#pragma once
// The program's icon as PNGs of each size, compiled in from icons/ so that the
// desktop registration can install them into the user's icon theme.
#include <span>

namespace quillmere::config {

struct DesktopIcon {
  int size;  // pixels, square
  std::span<const unsigned char> png;
};

std::span<const DesktopIcon> desktop_icons();

}  // namespace quillmere::config
