#pragma once
// How the web view draws the page. Without a graphics device of its own, the
// system's OpenGL is a rasterizer on the CPU, and the engine's GPU drawing
// through it is slower than the engine's own CPU drawing: the first frame of
// each new kind of drawing (the search's marks, say) waits for shaders
// compiled on the CPU, up to a second, and the GL contexts take some 60 MB.
#include <filesystem>
#include <string>
#include <vector>

namespace quillmere::host::gtk {

// The engine's switch for drawing on the CPU, read when its processes start.
inline constexpr const char* kCpuRenderingVariable = "WEBKIT_SKIA_ENABLE_CPU_RENDERING";

// Whether the page should be drawn on the CPU, given the entries of the
// graphics device folder (/dev/dri; none when it is missing): only when none
// of them is a render node, the device a GPU draws through.
bool draw_on_cpu(const std::vector<std::string>& device_entries);

// Main thread, before the toolkit starts any thread: asks the engine to draw
// on the CPU when this machine has no render node, unless the variable is set
// already (the user's own choice stands). `devices` is where to look.
void choose_page_rendering(const std::filesystem::path& devices = "/dev/dri");

}  // namespace quillmere::host::gtk
