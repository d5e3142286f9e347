#include "host/gtk/navigation_guard.h"

#include <string>

#include "host/app_origin.h"

namespace quillmere::host::gtk {
namespace {

// Set on the view once its page has committed its first load.
constexpr const char* kPageCommitted = "quillmere-page-committed";

std::string_view without_fragment(std::string_view uri) { return uri.substr(0, uri.find('#')); }

// Only the first load of the page: any later one, on the page's own origin
// too, would drop every open tab. A jump to a fragment of the page shown is
// no load.
bool allows(WebKitWebView* view, std::string_view target) {
  if (!is_app_page_uri(target)) return false;
  if (!g_object_get_data(G_OBJECT(view), kPageCommitted)) return true;
  const char* current = webkit_web_view_get_uri(view);
  return current && target.find('#') != std::string_view::npos &&
         without_fragment(target) == without_fragment(current);
}

void on_load_changed(WebKitWebView* view, WebKitLoadEvent event, gpointer) {
  if (event == WEBKIT_LOAD_COMMITTED) {
    g_object_set_data(G_OBJECT(view), kPageCommitted, GINT_TO_POINTER(1));
  }
}

gboolean decide(WebKitWebView* view, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type,
                gpointer) {
  switch (type) {
    case WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION: {
      // Also asked for every frame inside the page: a frame on any other
      // origin (or about:, data:, blob:) never loads, and after the page's
      // own load no frame of its origin either.
      auto* navigation = WEBKIT_NAVIGATION_POLICY_DECISION(decision);
      WebKitNavigationAction* action =
          webkit_navigation_policy_decision_get_navigation_action(navigation);
      const char* uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
      if (uri && allows(view, uri)) {
        webkit_policy_decision_use(decision);
      } else {
        webkit_policy_decision_ignore(decision);
      }
      return TRUE;
    }
    case WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION:
      webkit_policy_decision_ignore(decision);
      return TRUE;
    default:
      return FALSE;  // responses: the default (show what can be shown)
  }
}

// window.open and target="_blank" links: no second window.
GtkWidget* refuse_new_window(WebKitWebView*, WebKitNavigationAction*, gpointer) { return nullptr; }

}  // namespace

bool is_app_page_uri(std::string_view uri) {
  return uri.starts_with(kAppOrigin) && uri.size() > kAppOrigin.size() &&
         uri[kAppOrigin.size()] == '/';
}

void guard_navigation(WebKitWebView* view) {
  g_signal_connect(view, "decide-policy", G_CALLBACK(decide), nullptr);
  g_signal_connect(view, "load-changed", G_CALLBACK(on_load_changed), nullptr);
  g_signal_connect(view, "create", G_CALLBACK(refuse_new_window), nullptr);
}

}  // namespace quillmere::host::gtk
