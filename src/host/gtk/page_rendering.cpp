#include "host/gtk/page_rendering.h"

#include <glib.h>

#include <algorithm>
#include <system_error>

namespace quillmere::host::gtk {

bool draw_on_cpu(const std::vector<std::string>& device_entries) {
  return std::none_of(device_entries.begin(), device_entries.end(),
                      [](const std::string& name) { return name.starts_with("renderD"); });
}

void choose_page_rendering(const std::filesystem::path& devices) {
  if (g_getenv(kCpuRenderingVariable) != nullptr) return;
  std::vector<std::string> entries;
  std::error_code error;
  for (std::filesystem::directory_iterator it(devices, error), end; !error && it != end;
       it.increment(error)) {
    entries.push_back(it->path().filename().string());
  }
  if (draw_on_cpu(entries)) g_setenv(kCpuRenderingVariable, "1", FALSE);
}

}  // namespace quillmere::host::gtk
