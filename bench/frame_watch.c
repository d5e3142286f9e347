// Watches the screen of a private X display for the moment a window first shows a known piece
// of text, for bench/reader_window.mjs. Not a test.
//
//   frame_watch X Y W H [MARGIN]
//
// X Y W H is where the text is drawn in the window once everything is rendered (learnt from an
// earlier launch of the same program); the watcher keeps a copy of that region, widened by
// MARGIN pixels on every side, each time it changes on screen: on every X damage event, and
// every 10 ms as a backstop. It prints "ready" once it watches. Commands on stdin:
//
//   mark X Y W H   the text is now rendered at X Y W H: take that region as the reference and
//                  print "first-text <ms>" (wall-clock milliseconds since the epoch) for the
//                  earliest kept copy that shows it, "first-text none" when none does,
//                  or "first-text outside" when the text is not inside the watched region
//   quit
//
// A copy "shows" the text when, at some shift of up to MARGIN pixels (the page may still move
// by a scroll bar or a bar appearing), 97 % of the region's pixels and 90 % of its ink pixels
// (those that differ from the region's background) equal the reference. Comparing against the
// finished rendering, not against a blank frame, means a loading indicator, a frame drawn
// before the document or a half-styled page does not count as the document's text.
// The window watched is the largest mapped top-level one; the display has no window manager.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/Xdamage.h>
#include <errno.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/select.h>
#include <time.h>
#include <unistd.h>

enum { kMaxCopies = 2000, kPollMs = 10, kSameChannel = 32, kInkChannel = 48 };

typedef struct {
  double at;
  uint32_t* pixels;  // region_w * region_h
} Copy;

static Display* display;
static Window root;
static int region_x, region_y, region_w, region_h, margin;  // region in window coordinates
static Copy copies[kMaxCopies];
static int copy_count;

static double now_ms(void) {
  struct timespec t;
  clock_gettime(CLOCK_REALTIME, &t);
  return t.tv_sec * 1000.0 + t.tv_nsec / 1e6;
}

// A window that goes away between finding it and reading it is no failure.
static int ignore_error(Display* d, XErrorEvent* e) {
  (void)d;
  (void)e;
  return 0;
}

static int window_origin(int* x, int* y) {
  Window parent, *children = NULL;
  unsigned int count = 0;
  long best_area = 0;
  if (!XQueryTree(display, root, &root, &parent, &children, &count)) return 0;
  for (unsigned int i = 0; i < count; i++) {
    XWindowAttributes a;
    if (!XGetWindowAttributes(display, children[i], &a)) continue;
    if (a.map_state != IsViewable || a.class != InputOutput) continue;
    long area = (long)a.width * a.height;
    if (area > best_area) {
      best_area = area;
      *x = a.x;
      *y = a.y;
    }
  }
  if (children) XFree(children);
  return best_area > 0;
}

// Where the window is, found again only after the windows on the screen changed.
static int origin_known, origin_x, origin_y;

// The watched region as on screen now, or NULL when no window is mapped yet.
static uint32_t* grab(void) {
  if (!origin_known) origin_known = window_origin(&origin_x, &origin_y);
  if (!origin_known) return NULL;
  int wx = origin_x, wy = origin_y;
  int sx = wx + region_x - margin, sy = wy + region_y - margin;
  int screen_w = DisplayWidth(display, DefaultScreen(display));
  int screen_h = DisplayHeight(display, DefaultScreen(display));
  uint32_t* pixels = calloc((size_t)region_w * region_h, sizeof *pixels);
  // Only the part of the region on the screen can be read; the rest stays black.
  int x0 = sx < 0 ? 0 : sx, y0 = sy < 0 ? 0 : sy;
  int x1 = sx + region_w > screen_w ? screen_w : sx + region_w;
  int y1 = sy + region_h > screen_h ? screen_h : sy + region_h;
  if (x1 <= x0 || y1 <= y0) return pixels;
  XImage* image = XGetImage(display, root, x0, y0, (unsigned)(x1 - x0), (unsigned)(y1 - y0),
                            AllPlanes, ZPixmap);
  if (!image) return pixels;
  for (int y = y0; y < y1; y++)
    for (int x = x0; x < x1; x++)
      pixels[(size_t)(y - sy) * region_w + (x - sx)] =
          (uint32_t)XGetPixel(image, x - x0, y - y0) & 0xffffff;
  XDestroyImage(image);
  return pixels;
}

static void keep(double at) {
  uint32_t* pixels = grab();
  if (!pixels) return;
  size_t bytes = (size_t)region_w * region_h * sizeof *pixels;
  if (copy_count > 0 && memcmp(copies[copy_count - 1].pixels, pixels, bytes) == 0) {
    free(pixels);
    return;
  }
  if (copy_count == kMaxCopies) {  // the region keeps changing: keep the first ones
    free(pixels);
    return;
  }
  copies[copy_count].at = at;
  copies[copy_count].pixels = pixels;
  copy_count++;
}

static int channel_distance(uint32_t a, uint32_t b) {
  int worst = 0;
  for (int shift = 0; shift <= 16; shift += 8) {
    int d = abs((int)((a >> shift) & 0xff) - (int)((b >> shift) & 0xff));
    if (d > worst) worst = d;
  }
  return worst;
}

// The most frequent colour of the reference: the page's background behind the text.
static uint32_t background_of(const uint32_t* reference, int w, int h) {
  uint32_t best = reference[0];
  int best_count = 0;
  for (int i = 0; i < w * h; i += 7) {  // a sample is plenty for a background
    int count = 0;
    for (int j = 0; j < w * h; j += 7) count += reference[j] == reference[i];
    if (count > best_count) {
      best_count = count;
      best = reference[i];
    }
  }
  return best;
}

// Does `copy` show `reference` (w x h, inner rectangle at ix, iy of the region) at some shift?
static int shows(const uint32_t* copy, const uint32_t* reference, int ix, int iy, int w, int h,
                 uint32_t background, int ink_total) {
  int allowed_miss = (w * h * 3) / 100, allowed_ink_miss = ink_total / 10;
  for (int dy = -margin; dy <= margin; dy++) {
    for (int dx = -margin; dx <= margin; dx++) {
      int ox = ix + dx, oy = iy + dy;
      if (ox < 0 || oy < 0 || ox + w > region_w || oy + h > region_h) continue;
      int miss = 0, ink_miss = 0;
      for (int y = 0; y < h && miss <= allowed_miss && ink_miss <= allowed_ink_miss; y++) {
        for (int x = 0; x < w; x++) {
          uint32_t want = reference[y * w + x];
          if (channel_distance(copy[(size_t)(oy + y) * region_w + ox + x], want) > kSameChannel) {
            miss++;
            if (channel_distance(want, background) > kInkChannel) ink_miss++;
          }
        }
      }
      if (miss <= allowed_miss && ink_miss <= allowed_ink_miss) return 1;
    }
  }
  return 0;
}

static void mark(int x, int y, int w, int h) {
  int ix = x - (region_x - margin), iy = y - (region_y - margin);
  if (w <= 0 || h <= 0 || ix < 0 || iy < 0 || ix + w > region_w || iy + h > region_h) {
    printf("first-text outside\n");
    return;
  }
  uint32_t* now = grab();
  if (!now) {
    printf("first-text none\n");
    return;
  }
  uint32_t* reference = malloc((size_t)w * h * sizeof *reference);
  for (int row = 0; row < h; row++)
    memcpy(reference + (size_t)row * w, now + (size_t)(iy + row) * region_w + ix,
           (size_t)w * sizeof *reference);
  uint32_t background = background_of(reference, w, h);
  int ink_total = 0;
  for (int i = 0; i < w * h; i++)
    ink_total += channel_distance(reference[i], background) > kInkChannel;
  if (ink_total == 0) {  // nothing drawn where the text should be
    printf("first-text none\n");
  } else {
    int found = -1;
    for (int i = 0; i < copy_count && found < 0; i++)
      if (shows(copies[i].pixels, reference, ix, iy, w, h, background, ink_total)) found = i;
    if (found >= 0)
      printf("first-text %.1f\n", copies[found].at);
    else
      printf("first-text none\n");
  }
  free(reference);
  free(now);
}

int main(int argc, char** argv) {
  if (argc < 5) {
    fprintf(stderr, "usage: frame_watch X Y W H [MARGIN]\n");
    return 2;
  }
  margin = argc > 5 ? atoi(argv[5]) : 16;
  region_x = atoi(argv[1]);
  region_y = atoi(argv[2]);
  region_w = atoi(argv[3]) + 2 * margin;
  region_h = atoi(argv[4]) + 2 * margin;
  display = XOpenDisplay(NULL);
  if (!display) {
    fprintf(stderr, "frame_watch: cannot open the display\n");
    return 1;
  }
  XSetErrorHandler(ignore_error);
  root = DefaultRootWindow(display);
  int damage_event, damage_error;
  if (!XDamageQueryExtension(display, &damage_event, &damage_error)) {
    fprintf(stderr, "frame_watch: the display has no DAMAGE extension\n");
    return 1;
  }
  // Damage on the root window covers everything drawn on the screen.
  Damage damage = XDamageCreate(display, root, XDamageReportNonEmpty);
  XSelectInput(display, root, SubstructureNotifyMask);
  XSync(display, False);
  setvbuf(stdout, NULL, _IOLBF, 0);
  printf("ready\n");

  int x_fd = ConnectionNumber(display);
  char line[256];
  size_t line_length = 0;
  for (;;) {
    double damaged_at = 0;
    while (XPending(display)) {
      XEvent event;
      XNextEvent(display, &event);
      if (event.type == damage_event + XDamageNotify && damaged_at == 0) damaged_at = now_ms();
      if (event.type == MapNotify || event.type == UnmapNotify || event.type == ConfigureNotify ||
          event.type == DestroyNotify)
        origin_known = 0;
    }
    if (damaged_at != 0) {
      XDamageSubtract(display, damage, None, None);
      keep(damaged_at);
    }
    fd_set ready;
    FD_ZERO(&ready);
    FD_SET(x_fd, &ready);
    FD_SET(STDIN_FILENO, &ready);
    struct timeval wait = {0, kPollMs * 1000};
    int n = select(x_fd + 1, &ready, NULL, NULL, &wait);
    if (n < 0 && errno != EINTR) return 1;
    if (n == 0) keep(now_ms());
    if (n > 0 && FD_ISSET(STDIN_FILENO, &ready)) {
      char c;
      ssize_t got = read(STDIN_FILENO, &c, 1);
      if (got <= 0) return 0;
      if (c != '\n') {
        if (line_length < sizeof line - 1) line[line_length++] = c;
        continue;
      }
      line[line_length] = '\0';
      line_length = 0;
      int x, y, w, h;
      if (sscanf(line, "mark %d %d %d %d", &x, &y, &w, &h) == 4) mark(x, y, w, h);
      if (strcmp(line, "quit") == 0) return 0;
    }
  }
}
