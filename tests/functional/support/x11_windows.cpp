/*
 * Looks at a process's windows, and asks one to close, through Xlib. windows_of walks the whole
 * window tree from the root and keeps what carries the wanted pid and passes the filters;
 * cardinals and title_of read the properties for it. Each public call opens and closes its own
 * display connection, so the ids it returns are plain numbers that may go stale. Both install the
 * tolerant error handler first, since a window can vanish between two requests.
 */
#include "support/x11_windows.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <functional>

#include "support/x11_errors.h"

namespace quillmere::functional {
namespace {

// Gives nullopt when the property cannot be read, is absent or is not in 32-bit items. The result
// can also be an empty vector, so callers check before taking an element. The length limit counts
// 32-bit units, so 1 << 20 allows 4 MiB, room for large icons.
std::optional<std::vector<unsigned long>> cardinals(Display* display, Window window,
                                                    const char* name) {
  Atom type;
  int format;
  unsigned long count, rest;
  unsigned char* data = nullptr;
  if (XGetWindowProperty(display, window, XInternAtom(display, name, False), 0, 1 << 20, False,
                         XA_CARDINAL, &type, &format, &count, &rest, &data) != Success ||
      !data || format != 32) {
    if (data) XFree(data);
    return std::nullopt;
  }
  // Format 32 properties come back as longs.
  const auto* values = reinterpret_cast<unsigned long*>(data);
  // On 64-bit Linux each 32-bit item fills 8 bytes here, so the array has to be stepped through as
  // longs.
  std::vector<unsigned long> out(values, values + count);
  XFree(data);
  return out;
}

std::string title_of(Display* display, Window window) {
  Atom type;
  int format;
  unsigned long count, rest;
  unsigned char* data = nullptr;
  std::string title;
  if (XGetWindowProperty(display, window, XInternAtom(display, "_NET_WM_NAME", False), 0, 1024,
                         False, XInternAtom(display, "UTF8_STRING", False), &type, &format, &count,
                         &rest, &data) == Success &&
      data) {
    // UTF8_STRING data has 8-bit items, so count is the length in bytes.
    title.assign(reinterpret_cast<char*>(data), count);
  }
  if (data) XFree(data);
  return title;
}

// Visits a window before its children, depth first. When the window is already gone XQueryTree
// returns 0 and its branch is skipped.
void walk(Display* display, Window window, const std::function<void(Window)>& visit) {
  visit(window);
  Window root, parent, *children = nullptr;
  unsigned int count = 0;
  if (XQueryTree(display, window, &root, &parent, &children, &count)) {
    for (unsigned int i = 0; i < count; ++i) walk(display, children[i], visit);
    if (children) XFree(children);
  }
}

}  // namespace

std::vector<X11Window> windows_of(pid_t pid) {
  std::vector<X11Window> found;
  tolerate_x_errors();
  Display* display = XOpenDisplay(nullptr);
  if (!display) return found;
  walk(display, DefaultRootWindow(display), [&](Window window) {
    const auto owner = cardinals(display, window, "_NET_WM_PID");
    if (!owner || owner->empty() || static_cast<pid_t>((*owner)[0]) != pid) return;
    XWindowAttributes attributes;
    // IsViewable requires the window and all its ancestors to be mapped. Override-redirect
    // windows, such as menus and tooltips, bypass the window manager and are left out.
    if (!XGetWindowAttributes(display, window, &attributes) || attributes.map_state != IsViewable ||
        attributes.override_redirect) {
      return;
    }
    X11Window info;
    info.id = window;
    info.title = title_of(display, window);
    info.width = attributes.width;
    info.height = attributes.height;
    XSizeHints hints;
    long supplied = 0;
    // The hints may exist without a minimum size; only the PMinSize flag says that these two
    // fields were filled.
    if (XGetWMNormalHints(display, window, &hints, &supplied) && (hints.flags & PMinSize)) {
      info.min_width = hints.min_width;
      info.min_height = hints.min_height;
    }
    info.icon = cardinals(display, window, "_NET_WM_ICON").value_or(std::vector<unsigned long>{});
    found.push_back(std::move(info));
  });
  XCloseDisplay(display);
  return found;
}

bool request_close(unsigned long window) {
  tolerate_x_errors();
  Display* display = XOpenDisplay(nullptr);
  if (!display) return false;
  XEvent event{};
  event.xclient.type = ClientMessage;
  event.xclient.window = window;
  event.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
  event.xclient.format = 32;
  event.xclient.data.l[0] = static_cast<long>(XInternAtom(display, "WM_DELETE_WINDOW", False));
  event.xclient.data.l[1] = CurrentTime;
  // With an empty event mask the server delivers the event to the client that created the window.
  // True means that the request was formed, not that the window has closed or will.
  const bool sent = XSendEvent(display, window, False, NoEventMask, &event) != 0;
  XFlush(display);
  XCloseDisplay(display);
  return sent;
}

}  // namespace quillmere::functional
