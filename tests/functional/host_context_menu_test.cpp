// The web view's context menu in a real view, with the host's filter on it:
// what is left of the menu WebKit builds, with and without a selection.
#include <gtest/gtest.h>
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "host/gtk/context_menu.h"

namespace quillmere::host::gtk {
namespace {

// The ids are what menu_at looks elements up by.
constexpr const char* kPage = R"html(<!doctype html>
<html><body><p id="text">Words a reader may copy.</p><a id="link" href="#x">a link</a>
</body></html>)html";

// Runs the GTK main loop by hand, since WebKit's callbacks arrive only through it. It polls
// without blocking and returns silently at the limit, so a caller must check for itself whether
// the condition was met.
void spin_until(const std::function<bool()>& done, std::chrono::milliseconds limit) {
  const auto end = std::chrono::steady_clock::now() + limit;
  while (!done() && std::chrono::steady_clock::now() < end)
    g_main_context_iteration(nullptr, FALSE);
}

class ContextMenu : public ::testing::Test {
 protected:
  void SetUp() override {
    // Skipping here leaves window_ null, which TearDown allows for.
    if (!gtk_init_check(nullptr, nullptr)) GTEST_SKIP() << "no display";
    view_ = WEBKIT_WEB_VIEW(webkit_web_view_new());
    window_ = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_window_set_default_size(GTK_WINDOW(window_), 400, 300);
    gtk_container_add(GTK_CONTAINER(window_), GTK_WIDGET(view_));
    limit_context_menu(view_);
    // Connected after the host's filter: sees what it left, and keeps the
    // menu from popping up.
    g_signal_connect(
        view_, "context-menu",
        G_CALLBACK(+[](WebKitWebView*, WebKitContextMenu* menu, GdkEvent*, WebKitHitTestResult*,
                       gpointer self) -> gboolean {
          // One entry for each item the filter left, in menu order, so an unexpected item makes
          // the comparison in the test fail.
          std::vector<WebKitContextMenuAction> actions;
          for (GList* item = webkit_context_menu_get_items(menu); item; item = item->next) {
            actions.push_back(
                webkit_context_menu_item_get_stock_action(WEBKIT_CONTEXT_MENU_ITEM(item->data)));
          }
          // Set even when no item is left: an empty list means a menu was asked for, no value
          // means the handler never ran.
          static_cast<ContextMenu*>(self)->shown_ = std::move(actions);
          return TRUE;
        }),
        this);
    g_signal_connect(view_, "load-changed",
                     G_CALLBACK(+[](WebKitWebView*, WebKitLoadEvent event, gpointer self) {
                       if (event == WEBKIT_LOAD_FINISHED)
                         static_cast<ContextMenu*>(self)->loaded_ = true;
                     }),
                     this);
    gtk_widget_show_all(window_);
    // A page with a history, so that WebKit's own menu offers Back.
    webkit_web_view_load_html(view_, kPage, "about:blank#first");
    spin_until([this] { return loaded_; }, std::chrono::seconds(20));
    ASSERT_TRUE(loaded_);
    // Changing the fragment adds a history entry without loading the page again, so loaded_ needs
    // no second wait.
    run("location.hash = 'second';");
  }

  void TearDown() override {
    // The view is a child of the window and goes with it.
    if (window_ != nullptr) gtk_widget_destroy(window_);
  }

  // Makes the asynchronous evaluation look synchronous: the callback sets the flag and the loop
  // spins until then. The script's result is not fetched, so an error in it goes unreported here.
  void run(const std::string& script) {
    bool finished = false;
    webkit_web_view_evaluate_javascript(
        view_, script.c_str(), -1, nullptr, nullptr, nullptr,
        +[](GObject*, GAsyncResult*, gpointer done) { *static_cast<bool*>(done) = true; },
        &finished);
    spin_until([&] { return finished; }, std::chrono::seconds(10));
  }

  // Right-clicks the middle of the element and gives the actions offered.
  std::optional<std::vector<WebKitContextMenuAction>> menu_at(const std::string& id) {
    // Forgets the previous menu, or the waits below would end at once with its actions.
    shown_.reset();
    gtk_widget_grab_focus(GTK_WIDGET(view_));
    GdkWindow* target = gtk_widget_get_window(GTK_WIDGET(view_));
    GdkSeat* seat = gdk_display_get_default_seat(gdk_window_get_display(target));
    bool located = false;
    double x = 0, y = 0;
    // The callback is a plain C function without captures and gets a single pointer, so the three
    // targets travel in one struct.
    struct Place {
      bool* located;
      double* x;
      double* y;
    } place{&located, &x, &y};
    // The last expression is the script's result: x at index 0, y at index 1, relative to the
    // viewport.
    const std::string script =
        "const r = document.getElementById('" + id +
        "').getBoundingClientRect(); [r.x + r.width / 2, r.y + r.height / 2]";
    webkit_web_view_evaluate_javascript(
        view_, script.c_str(), -1, nullptr, nullptr, nullptr,
        +[](GObject* view, GAsyncResult* result, gpointer data) {
          auto* p = static_cast<Place*>(data);
          JSCValue* value =
              webkit_web_view_evaluate_javascript_finish(WEBKIT_WEB_VIEW(view), result, nullptr);
          // A failed evaluation gives null; x and y then stay 0, and the wait still ends.
          if (value != nullptr) {
            JSCValue* vx = jsc_value_object_get_property_at_index(value, 0);
            JSCValue* vy = jsc_value_object_get_property_at_index(value, 1);
            *p->x = jsc_value_to_double(vx);
            *p->y = jsc_value_to_double(vy);
            // The result and both of its elements are references owned by this callback, so each
            // is released.
            g_object_unref(vx);
            g_object_unref(vy);
            g_object_unref(value);
          }
          *p->located = true;
        },
        &place);
    spin_until([&] { return located; }, std::chrono::seconds(10));
    // The events are built by hand and given straight to GTK, so no real pointer has to move.
    for (GdkEventType type : {GDK_BUTTON_PRESS, GDK_BUTTON_RELEASE}) {
      GdkEvent* event = gdk_event_new(type);
      // gdk_event_free drops the event's reference to the window, so the event needs one of its
      // own.
      event->button.window = GDK_WINDOW(g_object_ref(target));
      event->button.send_event = TRUE;
      event->button.time = GDK_CURRENT_TIME;
      event->button.x = x;
      event->button.y = y;
      // Button 3 is the right button.
      event->button.button = 3;
      gdk_event_set_device(event, gdk_seat_get_pointer(seat));
      gtk_main_do_event(event);
      gdk_event_free(event);
      // The web process handles the press and asks for the menu later, so the loop spins before
      // the release is sent.
      if (type == GDK_BUTTON_PRESS)
        spin_until([this] { return shown_.has_value(); }, std::chrono::seconds(5));
    }
    // Returns at once if the press already brought the menu; otherwise the release gets another
    // five seconds.
    spin_until([this] { return shown_.has_value(); }, std::chrono::seconds(5));
    // Holds no value when no menu came, which compares unequal to every list the test expects.
    return shown_;
  }

  GtkWidget* window_ = nullptr;
  WebKitWebView* view_ = nullptr;
  bool loaded_ = false;
  // Actions of the latest menu, written by the "context-menu" handler and cleared by menu_at.
  std::optional<std::vector<WebKitContextMenuAction>> shown_;
};

TEST_F(ContextMenu, OffersCopyOnlyForASelectionAndNeverNavigation) {
  using Actions = std::vector<WebKitContextMenuAction>;
  // The lists are compared whole, so this also proves that Back is gone, although SetUp gave the
  // page a history.
  EXPECT_EQ(menu_at("text"), Actions{WEBKIT_CONTEXT_MENU_ACTION_SELECT_ALL});
  // The entries WebKit adds for a link must be filtered out too.
  EXPECT_EQ(menu_at("link"), Actions{WEBKIT_CONTEXT_MENU_ACTION_SELECT_ALL});

  // Selects the paragraph's text from script; the selection is what brings Copy into the menu,
  // ahead of Select All.
  run("getSelection().selectAllChildren(document.getElementById('text'));");
  EXPECT_EQ(menu_at("text"),
            (Actions{WEBKIT_CONTEXT_MENU_ACTION_COPY, WEBKIT_CONTEXT_MENU_ACTION_SELECT_ALL}));
}

}  // namespace
}  // namespace quillmere::host::gtk
