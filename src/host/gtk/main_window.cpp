/*
 * Builds a top-level window around the given web view and follows its end from either side.
 * Whether the user, the page or the destructor closes it, the GTK window is destroyed and takes
 * the view with it. Outside the destructor, the destroy signal then clears both pointers, which is
 * how the other methods learn that the window is gone.
 */
#include "host/gtk/main_window.h"

namespace quillmere::host::gtk {

MainWindow::MainWindow(const WindowConfig& config, const WindowIcon& icon, WebKitWebView* view)
    : label_(config.label), view_(view) {
  window_ = GTK_WINDOW(gtk_window_new(GTK_WINDOW_TOPLEVEL));
  gtk_window_set_title(window_, config.title.c_str());
  gtk_window_set_default_size(window_, config.width, config.height);
  GdkGeometry limits{};
  limits.min_width = config.min_width;
  limits.min_height = config.min_height;
  gtk_window_set_geometry_hints(window_, nullptr, &limits, GDK_HINT_MIN_SIZE);

  // A 32 by 32 icon must hold 32 * 32 * 4 = 4096 bytes, as GTK reads rows of width * 4 bytes
  // straight from this memory. Otherwise no icon is set here.
  if (icon.width > 0 && icon.rgba.size() == static_cast<std::size_t>(icon.width) *
                                                static_cast<std::size_t>(icon.height) * 4) {
    // The pixels are constant data of the program: no copy, nothing to free.
    GdkPixbuf* pixbuf =
        gdk_pixbuf_new_from_data(icon.rgba.data(), GDK_COLORSPACE_RGB, TRUE, 8, icon.width,
                                 icon.height, icon.width * 4, nullptr, nullptr);
    gtk_window_set_icon(window_, pixbuf);
    g_object_unref(pixbuf);
  }

  // The page handles Ctrl with "=", "+" and "-" itself (font size); the view
  // keeps its own zoom level fixed.
  webkit_web_view_set_zoom_level(view_, 1.0);

  gtk_container_add(GTK_CONTAINER(window_), GTK_WIDGET(view_));
  g_signal_connect(window_, "destroy", G_CALLBACK(on_destroyed), this);
  // window.close() from the page, or a driver closing the window.
  g_signal_connect(view_, "close", G_CALLBACK(on_view_close), this);
}

MainWindow::~MainWindow() {
  if (window_) {
    // Disconnected first, so that the destruction below doesn't call back into an object that is
    // itself being destroyed.
    g_signal_handlers_disconnect_by_data(window_, this);
    g_signal_handlers_disconnect_by_data(view_, this);
    gtk_widget_destroy(GTK_WIDGET(window_));
  }
}

void MainWindow::show() {
  // Needs a live window: unlike the two methods below, this one doesn't check for null.
  gtk_widget_show_all(GTK_WIDGET(window_));
  gtk_window_present(window_);
  gtk_widget_grab_focus(GTK_WIDGET(view_));
}

void MainWindow::unminimize() {
  if (window_) gtk_window_deiconify(window_);
}

void MainWindow::set_focus() {
  if (window_) gtk_window_present(window_);
}

void MainWindow::on_destroyed(GtkWidget*, gpointer data) {
  auto* self = static_cast<MainWindow*>(data);
  self->window_ = nullptr;
  self->view_ = nullptr;
}

void MainWindow::on_view_close(WebKitWebView*, gpointer data) {
  auto* self = static_cast<MainWindow*>(data);
  if (self->window_) gtk_widget_destroy(GTK_WIDGET(self->window_));
}

}  // namespace quillmere::host::gtk
