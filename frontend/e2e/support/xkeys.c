/* Presses key chords in a window of the X server as a user's keyboard would, through the
 * XTEST extension, so that the web view sees the key events the toolkit makes of real keys
 * (WebDriver's own key actions are made up inside the web view and differ from them).
 *
 *   xkeys PID CHORD...     for example: xkeys 4242 Control_L+Shift_L+Tab Control_L+f
 *
 * Each chord is key symbol names joined by "+", pressed in order and released in reverse.
 * The first mapped top-level window of the process PID gets the input focus first.
 * Libxtst is looked up at run time, so only the Xlib headers are needed to build this. */
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <dlfcn.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>

typedef int (*FakeKey)(Display *, unsigned int, Bool, unsigned long);

static void settle(void) {
  struct timespec pause = {0, 40 * 1000 * 1000};
  nanosleep(&pause, NULL);
}

static long pid_of(Display *display, Window window) {
  Atom type;
  int format;
  unsigned long count, rest;
  unsigned char *data = NULL;
  long pid = -1;
  if (XGetWindowProperty(display, window, XInternAtom(display, "_NET_WM_PID", False), 0, 1,
                         False, XA_CARDINAL, &type, &format, &count, &rest, &data) == Success &&
      data != NULL && format == 32 && count == 1)
    pid = (long)*(unsigned long *)data;
  if (data != NULL) XFree(data);
  return pid;
}

static Window window_of(Display *display, Window parent, long pid) {
  Window root, up, *children = NULL, found = None;
  unsigned int count = 0;
  if (!XQueryTree(display, parent, &root, &up, &children, &count)) return None;
  for (unsigned int i = 0; i < count && found == None; ++i) {
    XWindowAttributes attributes;
    if (pid_of(display, children[i]) == pid &&
        XGetWindowAttributes(display, children[i], &attributes) &&
        attributes.map_state == IsViewable && !attributes.override_redirect)
      found = children[i];
    else
      found = window_of(display, children[i], pid);
  }
  if (children != NULL) XFree(children);
  return found;
}

static int press_chord(Display *display, FakeKey fake_key, char *chord) {
  KeyCode codes[8];
  int count = 0;
  for (char *name = strtok(chord, "+"); name != NULL && count < 8; name = strtok(NULL, "+")) {
    KeySym symbol = XStringToKeysym(name);
    KeyCode code = symbol == NoSymbol ? 0 : XKeysymToKeycode(display, symbol);
    if (code == 0) {
      fprintf(stderr, "xkeys: no key for %s\n", name);
      return 0;
    }
    codes[count++] = code;
  }
  for (int i = 0; i < count; ++i) {
    fake_key(display, codes[i], True, CurrentTime);
    XSync(display, False);
    settle();
  }
  for (int i = count - 1; i >= 0; --i) {
    fake_key(display, codes[i], False, CurrentTime);
    XSync(display, False);
    settle();
  }
  return 1;
}

int main(int argc, char **argv) {
  if (argc < 3) {
    fprintf(stderr, "usage: xkeys PID CHORD...\n");
    return 2;
  }
  Display *display = XOpenDisplay(NULL);
  void *xtst = dlopen("libXtst.so.6", RTLD_NOW | RTLD_LOCAL);
  FakeKey fake_key = xtst != NULL ? (FakeKey)dlsym(xtst, "XTestFakeKeyEvent") : NULL;
  if (display == NULL || fake_key == NULL) {
    fprintf(stderr, "xkeys: no display or no XTEST\n");
    return 1;
  }
  Window window = window_of(display, DefaultRootWindow(display), strtol(argv[1], NULL, 10));
  if (window == None) {
    fprintf(stderr, "xkeys: no window of process %s\n", argv[1]);
    return 1;
  }
  XRaiseWindow(display, window);
  XSetInputFocus(display, window, RevertToParent, CurrentTime);
  XSync(display, False);
  settle();
  for (int i = 2; i < argc; ++i)
    if (!press_chord(display, fake_key, argv[i])) return 1;
  XCloseDisplay(display);
  return 0;
}
