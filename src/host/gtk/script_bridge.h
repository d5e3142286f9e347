#pragma once
// The page's side door: script messages named "quillmere" with a reply. Every
// answer and event passes through the main-thread queue, in order.
#include <functional>
#include <string>
#include <string_view>

#include <webkit2/webkit2.h>

#include "host/command.h"
#include "host/gtk/main_thread_queue.h"

namespace quillmere::host::gtk {

class ScriptBridge {
 public:
  // `on_call` runs on the main thread for each call; `from_app_origin` tells
  // whether the web view shows the application's own page.
  using CallHandler = std::function<void(CommandRequest request, bool from_app_origin)>;

  ScriptBridge(WebKitUserContentManager* content, MainThreadQueue& queue, std::string window_label,
               CallHandler on_call);
  ~ScriptBridge();
  ScriptBridge(const ScriptBridge&) = delete;
  ScriptBridge& operator=(const ScriptBridge&) = delete;

  // The view whose page the calls come from and events go to.
  void attach(WebKitWebView* view);

  // From any thread; false once the queue is closed.
  bool emit(std::string_view name, std::string_view payload_json);

 private:
  static gboolean on_message(WebKitUserContentManager*, JSCValue* message,
                             WebKitScriptMessageReply* reply, gpointer self);

  WebKitUserContentManager* content_;
  MainThreadQueue& queue_;
  std::string window_label_;
  CallHandler on_call_;
  WebKitWebView* view_ = nullptr;
  gulong handler_id_ = 0;
};

}  // namespace quillmere::host::gtk
