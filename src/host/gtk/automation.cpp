/*
 * Switches WebKit automation on for a context and answers each session's request for a web view
 * with the one view passed in, carried as signal user data from allow_automation through
 * on_started to hand_over_view.
 */
#include "host/gtk/automation.h"

#include <cstdlib>
#include <cstring>

namespace quillmere::host::gtk {
namespace {

WebKitWebView* hand_over_view(WebKitAutomationSession*, gpointer view) {
  return WEBKIT_WEB_VIEW(view);
}

void on_started(WebKitWebContext*, WebKitAutomationSession* session, gpointer view) {
  WebKitApplicationInfo* app = webkit_application_info_new();
  webkit_application_info_set_name(app, "quillmere");
  webkit_automation_session_set_application_info(session, app);
  webkit_application_info_unref(app);
  g_signal_connect(session, "create-web-view", G_CALLBACK(hand_over_view), view);
}

}  // namespace

bool automation_requested() {
  const char* value = std::getenv("QUILLMERE_AUTOMATION");
  // Exactly "1" counts: unset, empty, "0" and "true" all leave automation off.
  return value && std::strcmp(value, "1") == 0;
}

void allow_automation(WebKitWebContext* context, WebKitWebView* view) {
  webkit_web_context_set_automation_allowed(context, TRUE);
  g_signal_connect(context, "automation-started", G_CALLBACK(on_started), view);
}

}  // namespace quillmere::host::gtk
