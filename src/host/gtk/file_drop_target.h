#pragma once
// Files dragged onto the window reach the page as drop events
// (kFileDropEvent: enter, over, drop, leave) instead of being opened by the
// web view.
#include <functional>
#include <string>

#include <gtk/gtk.h>

namespace quillmere::host::gtk {

class FileDropTarget {
 public:
  using Emit = std::function<void(std::string payload_json)>;

  // `window` becomes the drop target; `web_view` stops being one.
  FileDropTarget(GtkWidget* window, GtkWidget* web_view, Emit emit);
  FileDropTarget(const FileDropTarget&) = delete;
  FileDropTarget& operator=(const FileDropTarget&) = delete;

 private:
  static gboolean on_motion(GtkWidget*, GdkDragContext*, gint x, gint y, guint time, gpointer);
  static gboolean on_drop(GtkWidget*, GdkDragContext*, gint x, gint y, guint time, gpointer);
  static void on_leave(GtkWidget*, GdkDragContext*, guint time, gpointer);
  static void on_data(GtkWidget*, GdkDragContext*, gint x, gint y, GtkSelectionData*, guint info,
                      guint time, gpointer);
  static gboolean finish_leave(gpointer);
  void request_paths(GtkWidget* widget, GdkDragContext* context, guint time);

  Emit emit_;
  bool entered_ = false;    // the enter notification went out
  bool asked_ = false;      // paths were asked for and are on their way
  bool dropping_ = false;   // a drop waits for its paths
  guint leave_source_ = 0;  // a leave that a drop may still cancel
  double x_ = 0, y_ = 0;
};

}  // namespace quillmere::host::gtk
