#pragma once
// Windows come and go while a test looks at them; an X error about one that
// vanished is no reason to end the test process (Xlib's default handler
// exits).
#include <X11/Xlib.h>

namespace quillmere::functional {

inline void tolerate_x_errors() {
  XSetErrorHandler([](Display*, XErrorEvent*) { return 0; });
}

}  // namespace quillmere::functional
