#pragma once
// The application's window: a GTK window holding the web view, created from
// the window record of the configuration.
#include <string>

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include "host/app_context.h"
#include "host/app_handle.h"

namespace quillmere::host::gtk {

class MainWindow final : public WindowHandle {
 public:
  MainWindow(const WindowConfig& config, const WindowIcon& icon, WebKitWebView* view);
  ~MainWindow() override;

  const std::string& label() const { return label_; }
  GtkWindow* window() const { return window_; }
  WebKitWebView* view() const { return view_; }
  // False once the window is gone.
  bool alive() const { return window_ != nullptr; }

  void show();
  void unminimize() override;
  void set_focus() override;

 private:
  static void on_destroyed(GtkWidget*, gpointer self);
  static void on_view_close(WebKitWebView*, gpointer self);

  std::string label_;
  GtkWindow* window_ = nullptr;
  WebKitWebView* view_ = nullptr;
};

}  // namespace quillmere::host::gtk
