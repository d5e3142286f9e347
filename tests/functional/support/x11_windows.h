#pragma once
// What the X server knows of a process's windows, and closing one the way the
// title bar's close button does (WM_DELETE_WINDOW).
#include <sys/types.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace quillmere::functional {

struct X11Window {
  unsigned long id = 0;
  std::string title;
  int width = 0, height = 0;
  int min_width = 0, min_height = 0;  // from the size hints; 0 when none
  std::vector<unsigned long> icon;    // _NET_WM_ICON: width, height, ARGB pixels...
};

// The mapped top-level windows whose _NET_WM_PID is `pid`.
std::vector<X11Window> windows_of(pid_t pid);

// Sends WM_DELETE_WINDOW to `window`.
bool request_close(unsigned long window);

}  // namespace quillmere::functional
