#include "host/gtk/script_bridge.h"

#include <string>

#include "host/app_origin.h"
#include "host/bridge_message.h"
#include "host/gtk/bridge_scripts.h"
#include "host/gtk/navigation_guard.h"

namespace quillmere::host::gtk {
namespace {

constexpr const char* kHandlerName = "quillmere";

void add_top_frame_script(WebKitUserContentManager* content, std::string_view source,
                          const char* world) {
  const std::string app_pages = std::string(kAppOrigin) + "/*";
  const char* const allow_list[] = {app_pages.c_str(), nullptr};
  const std::string text(source);
  constexpr auto kFrames = WEBKIT_USER_CONTENT_INJECT_TOP_FRAME;
  constexpr auto kTime = WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START;
  // No world: the page's own.
  WebKitUserScript* script =
      world ? webkit_user_script_new_for_world(text.c_str(), kFrames, kTime, world, allow_list,
                                               nullptr)
            : webkit_user_script_new(text.c_str(), kFrames, kTime, allow_list, nullptr);
  webkit_user_content_manager_add_script(content, script);
  webkit_user_script_unref(script);
}

JSCValue* reply_value(JSCContext* context, CommandReply answer) {
  if (!answer.ok || !answer.is_text) {
    const std::string envelope = reply_envelope(answer);
    return jsc_value_new_string(context, envelope.c_str());
  }
  // A text answer (a whole document) goes as the envelope object itself, its
  // value made straight from the bytes: written as JSON here and parsed again
  // by the page, the text would cost far more than its read.
  const std::string text = reply_text(std::move(answer.body));
  GBytes* bytes = g_bytes_new_static(text.data(), text.size());
  JSCValue* value = jsc_value_new_string_from_bytes(context, bytes);
  g_bytes_unref(bytes);
  JSCValue* ok = jsc_value_new_boolean(context, TRUE);
  JSCValue* envelope = jsc_value_new_object(context, nullptr, nullptr);
  jsc_value_object_set_property(envelope, "ok", ok);
  jsc_value_object_set_property(envelope, "value", value);
  g_object_unref(ok);
  g_object_unref(value);
  return envelope;
}

void send_reply(WebKitScriptMessageReply* reply, JSCContext* context, CommandReply answer) {
  JSCValue* value = reply_value(context, std::move(answer));
  webkit_script_message_reply_return_value(reply, value);
  g_object_unref(value);
}

}  // namespace

ScriptBridge::ScriptBridge(WebKitUserContentManager* content, MainThreadQueue& queue,
                           std::string window_label, CallHandler on_call)
    : content_(WEBKIT_USER_CONTENT_MANAGER(g_object_ref(content))),
      queue_(queue),
      window_label_(std::move(window_label)),
      on_call_(std::move(on_call)) {
  // Only the top-level page's relay can post: frames inside the page, of
  // whatever origin, get neither the relay nor a handler of their own.
  webkit_user_content_manager_register_script_message_handler_with_reply(content_, kHandlerName,
                                                                         kBridgeWorld);
  add_top_frame_script(content_, bridge_relay_script(), kBridgeWorld);
  add_top_frame_script(content_, bridge_page_script(), nullptr);
  handler_id_ = g_signal_connect(content_, "script-message-with-reply-received::quillmere",
                                 G_CALLBACK(&ScriptBridge::on_message), this);
}

ScriptBridge::~ScriptBridge() {
  g_signal_handler_disconnect(content_, handler_id_);
  webkit_user_content_manager_unregister_script_message_handler_in_world(content_, kHandlerName,
                                                                         kBridgeWorld);
  g_object_unref(content_);
}

void ScriptBridge::attach(WebKitWebView* view) { view_ = view; }

void ScriptBridge::run_script(const std::string& script) {
  if (!view_) return;
  webkit_web_view_evaluate_javascript(view_, script.c_str(), static_cast<gssize>(script.size()),
                                      nullptr, nullptr, nullptr, nullptr, nullptr);
}

gboolean ScriptBridge::on_message(WebKitUserContentManager*, JSCValue* message,
                                  WebKitScriptMessageReply* reply, gpointer data) {
  auto* self = static_cast<ScriptBridge*>(data);
  JSCContext* context = jsc_value_get_context(message);

  // The page is trusted only while the view shows the application's own
  // origin; frames of other origins never load at all (navigation guard).
  const char* uri = self->view_ ? webkit_web_view_get_uri(self->view_) : nullptr;
  const bool from_app_origin = uri && is_app_page_uri(uri);

  char* text = jsc_value_to_json(message, 0);
  auto call = text ? parse_bridge_call(text) : std::nullopt;
  g_free(text);
  if (!call) {
    send_reply(reply, context, CommandReply::failure("a call needs a name"));
    return TRUE;
  }

  webkit_script_message_reply_ref(reply);
  g_object_ref(context);
  CommandRequest request;
  request.name = std::move(call->name);
  request.args = std::move(call->args);
  request.window_label = self->window_label_;
  MainThreadQueue* queue = &self->queue_;
  request.reply = ReplyHandle([queue, reply, context](CommandReply answer) {
    // Settled on the main thread, behind anything sent before it.
    const bool queued = queue->push([reply, context, answer = std::move(answer)]() mutable {
      send_reply(reply, context, std::move(answer));
      webkit_script_message_reply_unref(reply);
      g_object_unref(context);
    });
    (void)queued;  // closed: the page is gone, and the reply with it
  });
  self->on_call_(std::move(request), from_app_origin);
  return TRUE;
}

}  // namespace quillmere::host::gtk
