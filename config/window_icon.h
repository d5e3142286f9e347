#pragma once
// The window's own icon: 16 x 16 pixels, RGBA, 8 bits each, rows top down.
#include <array>

namespace quillmere::config {

inline constexpr int kWindowIconWidth = 16;
inline constexpr int kWindowIconHeight = 16;
extern const std::array<unsigned char, 1024> kWindowIconRgba;

}  // namespace quillmere::config
