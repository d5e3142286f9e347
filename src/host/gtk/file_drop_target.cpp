/*
 * Turns GTK drag signals on the window into enter, over, drop and leave payloads. Paths arrive
 * asynchronously: a first motion asks for them, on_data sends enter once they are there, and later
 * motions send over. A drop asks again, and on_data then grants the paths, sends the drop and
 * finishes the drag. The handlers share their flags and the last position through the object
 * passed as signal data.
 */
#include "host/gtk/file_drop_target.h"

#include "host/file_drop_payload.h"
#include "host/user_paths.h"

namespace quillmere::host::gtk {
namespace {

GtkTargetEntry kUriList = {const_cast<gchar*>("text/uri-list"), 0, 0};

}  // namespace

FileDropTarget::FileDropTarget(GtkWidget* window, GtkWidget* web_view, Emit emit)
    : emit_(std::move(emit)) {
  // GTK offers a drag to the innermost accepting widget first, so the view would otherwise take it
  // before the window.
  gtk_drag_dest_unset(web_view);
  // With no default flags, the handlers themselves must report the drag status, fetch the data and
  // finish the drag.
  gtk_drag_dest_set(window, static_cast<GtkDestDefaults>(0), &kUriList, 1, GDK_ACTION_COPY);
  g_signal_connect(window, "drag-motion", G_CALLBACK(on_motion), this);
  g_signal_connect(window, "drag-drop", G_CALLBACK(on_drop), this);
  g_signal_connect(window, "drag-leave", G_CALLBACK(on_leave), this);
  g_signal_connect(window, "drag-data-received", G_CALLBACK(on_data), this);
}

void FileDropTarget::request_paths(GtkWidget* widget, GdkDragContext* context, guint time) {
  asked_ = true;
  gtk_drag_get_data(widget, context, gdk_atom_intern_static_string("text/uri-list"), time);
}

gboolean FileDropTarget::on_motion(GtkWidget* widget, GdkDragContext* context, gint x, gint y,
                                   guint time, gpointer data) {
  auto* self = static_cast<FileDropTarget*>(data);
  self->x_ = x;
  self->y_ = y;
  if (self->leave_source_) {  // left and came back before the leave went out
    g_source_remove(self->leave_source_);
    self->leave_source_ = 0;
  }
  if (self->entered_) {
    self->emit_(drag_over_payload({self->x_, self->y_}));
  } else if (!self->asked_) {
    self->request_paths(widget, context, time);
  }
  gdk_drag_status(context, GDK_ACTION_COPY, time);
  return TRUE;
}

gboolean FileDropTarget::on_drop(GtkWidget* widget, GdkDragContext* context, gint x, gint y,
                                 guint time, gpointer data) {
  auto* self = static_cast<FileDropTarget*>(data);
  // The toolkit says "leave" just before every drop: that one is not a leave.
  if (self->leave_source_) {
    g_source_remove(self->leave_source_);
    self->leave_source_ = 0;
  }
  self->x_ = x;
  self->y_ = y;
  // Tells on_data that the next answer belongs to a drop, not to a hovering drag.
  self->dropping_ = true;
  self->request_paths(widget, context, time);
  return TRUE;
}

void FileDropTarget::on_leave(GtkWidget*, GdkDragContext*, guint, gpointer data) {
  auto* self = static_cast<FileDropTarget*>(data);
  if (!self->leave_source_) self->leave_source_ = g_idle_add(finish_leave, self);
}

gboolean FileDropTarget::finish_leave(gpointer data) {
  auto* self = static_cast<FileDropTarget*>(data);
  self->leave_source_ = 0;
  // A leave while the drop awaits its paths must not clear entered_, or on_data would send a
  // second enter.
  if (self->dropping_) return G_SOURCE_REMOVE;
  if (self->entered_) self->emit_(drag_leave_payload());
  self->entered_ = self->asked_ = false;
  return G_SOURCE_REMOVE;
}

void FileDropTarget::on_data(GtkWidget*, GdkDragContext* context, gint, gint,
                             GtkSelectionData* selection, guint, guint time, gpointer data) {
  auto* self = static_cast<FileDropTarget*>(data);
  std::vector<std::string> paths;
  // The length is negative when the data could not be fetched; paths then stays empty.
  if (gtk_selection_data_get_length(selection) > 0) {
    const auto* bytes = reinterpret_cast<const char*>(gtk_selection_data_get_data(selection));
    paths = paths_from_uri_list(std::string_view(
        bytes, static_cast<std::size_t>(gtk_selection_data_get_length(selection))));
  }
  if (self->dropping_) {
    // A drop that beats the first answer still gives the page its enter first.
    if (!self->entered_) self->emit_(drag_enter_payload(paths, {self->x_, self->y_}));
    // The user dropped them: the page may read them, shares included.
    for (const auto& path : paths) grant_user_path(path);
    self->emit_(drop_payload(paths, {self->x_, self->y_}));
    gtk_drag_finish(context, TRUE, FALSE, time);
    self->dropping_ = self->entered_ = self->asked_ = false;
    return;
  }
  // Answers arriving after a finished leave or drop find asked_ cleared and are ignored.
  if (!self->entered_ && self->asked_) {
    self->entered_ = true;
    self->emit_(drag_enter_payload(paths, {self->x_, self->y_}));
  }
}

}  // namespace quillmere::host::gtk
