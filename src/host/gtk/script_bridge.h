#pragma once
// The page's side door: script messages named "quillmere" with a reply. Every
// answer passes through the main-thread queue, in order. A text answer like
// one the relay holds crosses as the edit of it; a large one otherwise is held
// and handed to the relay part by part, through a second handler,
// "quillmere-part", that lives in the relay's world alone (held_texts.h).
#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include <webkit2/webkit2.h>

#include "host/command.h"
#include "host/gtk/main_thread_queue.h"
#include "host/held_texts.h"

namespace quillmere::host::gtk {

struct HeldAnswers;

class ScriptBridge {
 public:
  // `on_call` runs on the main thread for each call; `from_app_origin` tells
  // whether the web view shows the application's own page.
  using CallHandler = std::function<void(CommandRequest request, bool from_app_origin)>;

  // A held text is let go after `held_idle_limit` without a part asked for.
  ScriptBridge(WebKitUserContentManager* content, MainThreadQueue& queue, std::string window_label,
               CallHandler on_call, std::chrono::milliseconds held_idle_limit = kHeldTextIdleLimit);
  ~ScriptBridge();
  ScriptBridge(const ScriptBridge&) = delete;
  ScriptBridge& operator=(const ScriptBridge&) = delete;

  // The view whose page the calls come from and events go to. A new page of
  // the view lets go of the texts held and kept for the old one.
  void attach(WebKitWebView* view);

  // Main thread: runs `script` in the attached view's page (events).
  void run_script(const std::string& script);

 private:
  static gboolean on_message(WebKitUserContentManager*, JSCValue* message,
                             WebKitScriptMessageReply* reply, gpointer self);
  static gboolean on_part_request(WebKitUserContentManager*, JSCValue* message,
                                  WebKitScriptMessageReply* reply, gpointer self);
  static void on_load_changed(WebKitWebView*, WebKitLoadEvent event, gpointer self);

  // Main thread: the page is the application's own, in the main frame.
  bool shows_app_page() const;

  WebKitUserContentManager* content_;
  MainThreadQueue& queue_;
  std::string window_label_;
  CallHandler on_call_;
  WebKitWebView* view_ = nullptr;
  gulong handler_id_ = 0;
  gulong part_handler_id_ = 0;
  gulong load_handler_id_ = 0;
  // Shared with the answers still queued, which may outlive the bridge.
  std::shared_ptr<HeldAnswers> held_;
};

}  // namespace quillmere::host::gtk
