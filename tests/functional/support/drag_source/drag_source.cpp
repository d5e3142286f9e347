// Test helper: drags files onto a point of the screen the way a file manager
// would. Opens a small window that offers text/uri-list, then moves the
// pointer with XTest from that window to the target and lets go.
// Usage: drag_source <target x> <target y> <path>...
#include <X11/extensions/XTest.h>
#include <gdk/gdkx.h>
#include <gtk/gtk.h>

#include <string>
#include <vector>

namespace {

constexpr int kSourceX = 1300, kSourceY = 100, kSourceSize = 200;

struct Drag {
  int target_x = 0, target_y = 0;
  std::vector<std::string> uris;
  int step = 0;
  int exit_status = 1;
};

void offer_uris(GtkWidget*, GdkDragContext*, GtkSelectionData* data, guint, guint, gpointer user) {
  auto* drag = static_cast<Drag*>(user);
  std::vector<gchar*> uris;
  uris.reserve(drag->uris.size() + 1);
  for (auto& uri : drag->uris) uris.push_back(uri.data());
  uris.push_back(nullptr);
  gtk_selection_data_set_uris(data, uris.data());
}

void drag_ended(GtkWidget*, GdkDragContext*, gpointer user) {
  static_cast<Drag*>(user)->exit_status = 0;
  g_timeout_add(
      300,
      [](gpointer) -> gboolean {
        gtk_main_quit();
        return G_SOURCE_REMOVE;
      },
      nullptr);
}

// One pointer event every few milliseconds: press on the source, move in
// steps to the target, hover there a little, release.
gboolean next_step(gpointer user) {
  auto* drag = static_cast<Drag*>(user);
  Display* display = gdk_x11_get_default_xdisplay();
  const int start_x = kSourceX + kSourceSize / 2, start_y = kSourceY + kSourceSize / 2;
  constexpr int kMoves = 30, kHover = 10;
  const int step = drag->step++;
  if (step == 0) {
    XTestFakeMotionEvent(display, -1, start_x, start_y, CurrentTime);
  } else if (step == 1) {
    XTestFakeButtonEvent(display, 1, True, CurrentTime);
  } else if (step < 2 + kMoves) {
    const double t = static_cast<double>(step - 1) / kMoves;
    XTestFakeMotionEvent(display, -1, static_cast<int>(start_x + (drag->target_x - start_x) * t),
                         static_cast<int>(start_y + (drag->target_y - start_y) * t), CurrentTime);
  } else if (step < 2 + kMoves + kHover) {
    XTestFakeMotionEvent(display, -1, drag->target_x + (step % 2), drag->target_y, CurrentTime);
  } else {
    XTestFakeButtonEvent(display, 1, False, CurrentTime);
    XFlush(display);
    return G_SOURCE_REMOVE;
  }
  XFlush(display);
  return G_SOURCE_CONTINUE;
}

}  // namespace

int main(int argc, char** argv) {
  gtk_init(&argc, &argv);
  if (argc < 4) return 2;
  Drag drag;
  drag.target_x = std::stoi(argv[1]);
  drag.target_y = std::stoi(argv[2]);
  for (int i = 3; i < argc; ++i) {
    gchar* uri = g_filename_to_uri(argv[i], nullptr, nullptr);
    drag.uris.emplace_back(uri);
    g_free(uri);
  }

  GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_title(GTK_WINDOW(window), "drag source");
  gtk_window_set_default_size(GTK_WINDOW(window), kSourceSize, kSourceSize);
  gtk_window_move(GTK_WINDOW(window), kSourceX, kSourceY);
  GtkWidget* box = gtk_event_box_new();
  gtk_container_add(GTK_CONTAINER(window), box);
  GtkTargetEntry uri_list = {const_cast<gchar*>("text/uri-list"), 0, 0};
  gtk_drag_source_set(box, GDK_BUTTON1_MASK, &uri_list, 1, GDK_ACTION_COPY);
  g_signal_connect(box, "drag-data-get", G_CALLBACK(offer_uris), &drag);
  g_signal_connect(box, "drag-end", G_CALLBACK(drag_ended), &drag);
  gtk_widget_show_all(window);

  g_timeout_add(
      500,
      [](gpointer user) -> gboolean {
        g_timeout_add(30, next_step, user);
        return G_SOURCE_REMOVE;
      },
      &drag);
  g_timeout_add(
      15000,
      [](gpointer) -> gboolean {
        gtk_main_quit();
        return G_SOURCE_REMOVE;
      },
      nullptr);
  gtk_main();
  return drag.exit_status;
}
