#pragma once
// Typing into a window of the X server as a user would, through the XTEST
// extension (looked up at run time, so the tests link nothing more).
#include <X11/Xlib.h>
#include <X11/keysym.h>
#include <dlfcn.h>

#include <chrono>
#include <string>
#include <thread>

#include "support/x11_errors.h"

namespace quillmere::functional {

class X11Keyboard {
 public:
  X11Keyboard() {
    tolerate_x_errors();
    display_ = XOpenDisplay(nullptr);
    if (void* xtst = dlopen("libXtst.so.6", RTLD_NOW | RTLD_LOCAL))
      fake_key_ = reinterpret_cast<FakeKey>(dlsym(xtst, "XTestFakeKeyEvent"));
  }
  ~X11Keyboard() {
    if (display_) XCloseDisplay(display_);
  }
  bool usable() const { return display_ && fake_key_; }

  void focus(unsigned long window) {
    XRaiseWindow(display_, window);
    XSetInputFocus(display_, window, RevertToParent, CurrentTime);
    XSync(display_, False);
    settle();
  }

  // Plain characters of a US layout: letters, digits and / . - _ space.
  void type(const std::string& text) {
    for (const char c : text) {
      const bool shifted = (c >= 'A' && c <= 'Z') || c == '_';
      KeySym sym = c == '/'   ? XK_slash
                   : c == '.' ? XK_period
                   : c == '-' ? XK_minus
                   : c == '_' ? XK_underscore
                   : c == ' ' ? XK_space
                              : static_cast<KeySym>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
      press(sym, shifted ? XK_Shift_L : 0);
    }
  }

  void press(KeySym sym, KeySym modifier = 0) {
    const auto code = XKeysymToKeycode(display_, sym);
    const auto mod = modifier ? XKeysymToKeycode(display_, modifier) : 0;
    if (mod) fake_key_(display_, mod, True, 0);
    fake_key_(display_, code, True, 0);
    fake_key_(display_, code, False, 0);
    if (mod) fake_key_(display_, mod, False, 0);
    XSync(display_, False);
    settle();
  }

 private:
  using FakeKey = int (*)(Display*, unsigned int, Bool, unsigned long);
  static void settle() { std::this_thread::sleep_for(std::chrono::milliseconds(30)); }
  Display* display_ = nullptr;
  FakeKey fake_key_ = nullptr;
};

}  // namespace quillmere::functional
