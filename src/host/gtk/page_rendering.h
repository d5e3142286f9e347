#pragma once
// How the web view draws the page. Without a graphics device of its own, the
// system's OpenGL is a rasterizer on the CPU, and the engine's GPU paths
// through it cost more than they give:
// - its GPU drawing is slower than its own CPU drawing: the first frame of
//   each new kind of drawing (the search's marks, say) waits for shaders
//   compiled on the CPU, up to a second, and the GL contexts take some 60 MB;
// - its compositor, even over pages drawn on the CPU, keeps one rasterizer
//   thread per core busy at every frame (1–2.5 cores while a long document
//   goes in), taken from the pipeline's workers and the script compilers.
#include <filesystem>
#include <string>
#include <vector>

namespace quillmere::host::gtk {

// One of the engine's switches, read when its processes start.
struct EngineSwitch {
  const char* variable;
  const char* value;
  // A switch of the engine's that says the opposite: when the user set it,
  // this one is not set either.
  const char* opposite = nullptr;
};

// What a machine without a render node gets: drawing on the CPU, and no
// compositing through the CPU's OpenGL.
inline constexpr EngineSwitch kCpuRendering{"WEBKIT_SKIA_ENABLE_CPU_RENDERING", "1"};
inline constexpr EngineSwitch kNoCompositing{"WEBKIT_DISABLE_COMPOSITING_MODE", "1",
                                             "WEBKIT_FORCE_COMPOSITING_MODE"};
inline constexpr EngineSwitch kSoftwareOnly[] = {kCpuRendering, kNoCompositing};

// Whether the page should be drawn on the CPU, given the entries of the
// graphics device folder (/dev/dri; none when it is missing): only when none
// of them is a render node, the device a GPU draws through.
bool draw_on_cpu(const std::vector<std::string>& device_entries);

// Main thread, before the toolkit starts any thread: sets the software-only
// switches when this machine has no render node, but any the user set, or
// whose opposite the user set (the user's own choice stands). `devices` is
// where to look.
void choose_page_rendering(const std::filesystem::path& devices = "/dev/dri");

}  // namespace quillmere::host::gtk
