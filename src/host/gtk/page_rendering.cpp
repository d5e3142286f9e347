/*
 * Lists the device folder and, if no render node is among the names, sets environment variables
 * that turn the engine to software drawing. They must be set before the engine's processes start,
 * since these inherit them.
 */
#include "host/gtk/page_rendering.h"

#include <glib.h>

#include <algorithm>
#include <span>
#include <system_error>

namespace quillmere::host::gtk {

bool draw_on_cpu(const std::vector<std::string>& device_entries) {
  // "card0" alone gives true, "card0" with "renderD128" gives false, and an empty list gives true.
  return std::none_of(device_entries.begin(), device_entries.end(),
                      [](const std::string& name) { return name.starts_with("renderD"); });
}

namespace {

void set_engine_switches(std::span<const EngineSwitch> switches) {
  for (const EngineSwitch& engine_switch : switches) {
    if (g_getenv(engine_switch.variable) != nullptr) continue;
    if (engine_switch.opposite != nullptr && g_getenv(engine_switch.opposite) != nullptr) continue;
    g_setenv(engine_switch.variable, engine_switch.value, FALSE);
  }
}

}  // namespace

void choose_page_rendering(const std::filesystem::path& devices) {
  std::vector<std::string> entries;
  std::error_code error;
  // The error code keeps a missing or unreadable folder from throwing; the names read so far,
  // perhaps none, then decide.
  for (std::filesystem::directory_iterator it(devices, error), end; !error && it != end;
       it.increment(error)) {
    entries.push_back(it->path().filename().string());
  }
  if (draw_on_cpu(entries)) set_engine_switches(kSoftwareOnly);
}

}  // namespace quillmere::host::gtk
