#include "host/gtk/script_bridge.h"

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "host/app_origin.h"
#include "host/bridge_message.h"
#include "host/gtk/bridge_scripts.h"
#include "host/gtk/navigation_guard.h"
#include "host/held_texts.h"

namespace quillmere::host::gtk {
namespace {

constexpr const char* kHandlerName = "quillmere";
constexpr const char* kPartHandlerName = "quillmere-part";
// The refusal of a part request; the relay rejects the call with it.
constexpr const char* kNoSuchPart = "the answer is no longer held";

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

JSCValue* string_value(JSCContext* context, std::string_view text) {
  GBytes* bytes = g_bytes_new_static(text.data(), text.size());
  JSCValue* value = jsc_value_new_string_from_bytes(context, bytes);
  g_bytes_unref(bytes);
  return value;
}

using Properties = std::vector<std::pair<const char*, JSCValue*>>;

JSCValue* object_value(JSCContext* context, const Properties& properties) {
  JSCValue* object = jsc_value_new_object(context, nullptr, nullptr);
  for (const auto& [name, value] : properties) {
    jsc_value_object_set_property(object, name, value);
    g_object_unref(value);
  }
  return object;
}

JSCValue* number_value(JSCContext* context, std::size_t number) {
  return jsc_value_new_number(context, static_cast<double>(number));
}

}  // namespace

// The held texts of one bridge, the timer that lets go of idle ones, and the
// bases of the texts to come.
struct HeldAnswers {
  HeldTexts texts;
  TextBases bases;
  guint release_source = 0;

  explicit HeldAnswers(std::chrono::milliseconds idle_limit) : texts(kTextPartBytes, idle_limit) {}
  HeldAnswers(const HeldAnswers&) = delete;
  HeldAnswers& operator=(const HeldAnswers&) = delete;
  ~HeldAnswers() {
    if (release_source != 0) g_source_remove(release_source);
  }

  void schedule_release() {
    if (release_source != 0) g_source_remove(release_source);
    release_source = 0;
    const auto next = texts.next_release();
    if (!next) return;
    const auto wait = std::chrono::ceil<std::chrono::milliseconds>(*next - HeldTexts::Clock::now());
    release_source = g_timeout_add(
        static_cast<guint>(std::max<std::int64_t>(wait.count(), 0)),
        +[](gpointer data) -> gboolean {
          auto* self = static_cast<HeldAnswers*>(data);
          self->release_source = 0;
          self->texts.release_idle(HeldTexts::Clock::now());
          self->schedule_release();
          return G_SOURCE_REMOVE;
        },
        this);
  }
};

namespace {

JSCValue* reply_value(JSCContext* context, CommandReply answer, HeldAnswers* held,
                      std::string_view base) {
  if (!answer.ok || !answer.is_text) {
    const std::string envelope = reply_envelope(answer);
    return jsc_value_new_string(context, envelope.c_str());
  }
  // A text answer (a whole document) goes as an object whose value is made
  // straight from the bytes: written as JSON here and parsed again by the
  // page, the text would cost far more than its read. Where the relay holds
  // a like text, it goes as the edit of that one; else a large one is held,
  // and the object tells the relay how to ask for its parts. A text kept as a
  // base is named for the relay to keep as well.
  auto text = std::make_shared<const std::string>(
      answer.text_is_utf8 ? std::move(answer.body) : reply_text(std::move(answer.body)));
  Properties properties{{"ok", jsc_value_new_boolean(context, TRUE)}};
  if (held == nullptr) {
    properties.emplace_back("value", string_value(context, *text));
    return object_value(context, properties);
  }
  const auto edit = held->bases.edit(base, *text);
  if (edit) {
    properties.insert(properties.end(),
                      {{"base", jsc_value_new_string(context, std::string(base).c_str())},
                       {"kept", number_value(context, edit->kept)},
                       {"keptEnd", number_value(context, edit->kept_end)},
                       {"inserted", string_value(context, edit->inserted)}});
  } else if (text->size() <= kTextPartBytes) {
    properties.emplace_back("value", string_value(context, *text));
  } else {
    const auto ticket = held->texts.hold(text, HeldTexts::Clock::now());
    held->schedule_release();
    properties.insert(properties.end(), {{"held", jsc_value_new_string(context, ticket.id.c_str())},
                                         {"parts", number_value(context, ticket.parts)}});
  }
  // After the edit, which may be of the base this lets go.
  if (const auto kept = held->bases.keep(std::move(text))) {
    properties.emplace_back("keep", jsc_value_new_string(context, kept->c_str()));
  }
  return object_value(context, properties);
}

void send_reply(WebKitScriptMessageReply* reply, JSCContext* context, CommandReply answer,
                HeldAnswers* held, std::string_view base = {}) {
  JSCValue* value = reply_value(context, std::move(answer), held, base);
  webkit_script_message_reply_return_value(reply, value);
  g_object_unref(value);
}

// The relay's call: {message: <the page's call>, base: <id or null>}; the
// base is the text the relay holds of which a text answer may be an edit.
struct RelayCall {
  std::optional<BridgeCall> call;
  std::string base;
};

RelayCall relay_call(JSCValue* message) {
  RelayCall relayed;
  if (!jsc_value_is_object(message)) return relayed;
  JSCValue* call = jsc_value_object_get_property(message, "message");
  JSCValue* base = jsc_value_object_get_property(message, "base");
  char* text = jsc_value_to_json(call, 0);
  if (text != nullptr) relayed.call = parse_bridge_call(text);
  g_free(text);
  if (jsc_value_is_string(base)) {
    char* id = jsc_value_to_string(base);
    relayed.base = id;
    g_free(id);
  }
  g_object_unref(call);
  g_object_unref(base);
  return relayed;
}

// The relay's request of one part: {id: <string>, index: <whole number>}.
std::optional<std::pair<std::string, std::size_t>> part_request(JSCValue* message) {
  if (!jsc_value_is_object(message)) return std::nullopt;
  JSCValue* id = jsc_value_object_get_property(message, "id");
  JSCValue* index = jsc_value_object_get_property(message, "index");
  std::optional<std::pair<std::string, std::size_t>> request;
  if (jsc_value_is_string(id) && jsc_value_is_number(index)) {
    const double number = jsc_value_to_double(index);
    if (number >= 0 && number < 1e15 &&
        number == static_cast<double>(static_cast<std::size_t>(number))) {
      char* text = jsc_value_to_string(id);
      request.emplace(text, static_cast<std::size_t>(number));
      g_free(text);
    }
  }
  g_object_unref(id);
  g_object_unref(index);
  return request;
}

}  // namespace

ScriptBridge::ScriptBridge(WebKitUserContentManager* content, MainThreadQueue& queue,
                           std::string window_label, CallHandler on_call,
                           std::chrono::milliseconds held_idle_limit)
    : content_(WEBKIT_USER_CONTENT_MANAGER(g_object_ref(content))),
      queue_(queue),
      window_label_(std::move(window_label)),
      on_call_(std::move(on_call)),
      held_(std::make_shared<HeldAnswers>(held_idle_limit)) {
  // Only the top-level page's relay can post: frames inside the page, of
  // whatever origin, get neither the relay nor a handler of their own. The
  // page's own world has neither handler: it has the relay's events.
  for (const char* name : {kHandlerName, kPartHandlerName}) {
    webkit_user_content_manager_register_script_message_handler_with_reply(content_, name,
                                                                           kBridgeWorld);
  }
  add_top_frame_script(content_, bridge_relay_script(), kBridgeWorld);
  add_top_frame_script(content_, bridge_page_script(), nullptr);
  handler_id_ = g_signal_connect(content_, "script-message-with-reply-received::quillmere",
                                 G_CALLBACK(&ScriptBridge::on_message), this);
  part_handler_id_ =
      g_signal_connect(content_, "script-message-with-reply-received::quillmere-part",
                       G_CALLBACK(&ScriptBridge::on_part_request), this);
}

ScriptBridge::~ScriptBridge() {
  attach(nullptr);
  g_signal_handler_disconnect(content_, handler_id_);
  g_signal_handler_disconnect(content_, part_handler_id_);
  for (const char* name : {kHandlerName, kPartHandlerName}) {
    webkit_user_content_manager_unregister_script_message_handler_in_world(content_, name,
                                                                           kBridgeWorld);
  }
  g_object_unref(content_);
}

void ScriptBridge::attach(WebKitWebView* view) {
  if (view_) {
    g_signal_handler_disconnect(view_, load_handler_id_);
    g_object_remove_weak_pointer(G_OBJECT(view_), reinterpret_cast<gpointer*>(&view_));
  }
  held_->texts.release_all();
  held_->bases.clear();
  held_->schedule_release();
  view_ = view;
  load_handler_id_ = 0;
  if (view_) {
    // Cleared by the view itself, should it go first.
    g_object_add_weak_pointer(G_OBJECT(view_), reinterpret_cast<gpointer*>(&view_));
    load_handler_id_ =
        g_signal_connect(view_, "load-changed", G_CALLBACK(&ScriptBridge::on_load_changed), this);
  }
}

void ScriptBridge::on_load_changed(WebKitWebView*, WebKitLoadEvent event, gpointer data) {
  if (event != WEBKIT_LOAD_COMMITTED) return;
  auto* self = static_cast<ScriptBridge*>(data);
  self->held_->texts.release_all();
  self->held_->bases.clear();
  self->held_->schedule_release();
}

void ScriptBridge::run_script(const std::string& script) {
  if (!view_) return;
  webkit_web_view_evaluate_javascript(view_, script.c_str(), static_cast<gssize>(script.size()),
                                      nullptr, nullptr, nullptr, nullptr, nullptr);
}

// The page is trusted only while the view shows the application's own
// origin; frames of other origins never load at all (navigation guard).
bool ScriptBridge::shows_app_page() const {
  const char* uri = view_ ? webkit_web_view_get_uri(view_) : nullptr;
  return uri && is_app_page_uri(uri);
}

gboolean ScriptBridge::on_message(WebKitUserContentManager*, JSCValue* message,
                                  WebKitScriptMessageReply* reply, gpointer data) {
  auto* self = static_cast<ScriptBridge*>(data);
  JSCContext* context = jsc_value_get_context(message);
  const bool from_app_origin = self->shows_app_page();

  auto [call, base] = relay_call(message);
  if (!call) {
    send_reply(reply, context, CommandReply::failure("a call needs a name"), nullptr);
    return TRUE;
  }

  webkit_script_message_reply_ref(reply);
  g_object_ref(context);
  CommandRequest request;
  request.name = std::move(call->name);
  request.args = std::move(call->args);
  request.window_label = self->window_label_;
  MainThreadQueue* queue = &self->queue_;
  std::weak_ptr<HeldAnswers> held = self->held_;
  request.reply =
      ReplyHandle([queue, reply, context, held, base = std::move(base)](CommandReply answer) {
        // Settled on the main thread, behind anything sent before it.
        const bool queued =
            queue->push([reply, context, held, base, answer = std::move(answer)]() mutable {
              // With the bridge gone, nobody could ask for parts: the text goes whole.
              send_reply(reply, context, std::move(answer), held.lock().get(), base);
              webkit_script_message_reply_unref(reply);
              g_object_unref(context);
            });
        (void)queued;  // closed: the page is gone, and the reply with it
      });
  self->on_call_(std::move(request), from_app_origin);
  return TRUE;
}

// Answered at once, on the main thread, with the part's text or a refusal;
// what the request holds is never read as anything but an id and a number.
gboolean ScriptBridge::on_part_request(WebKitUserContentManager*, JSCValue* message,
                                       WebKitScriptMessageReply* reply, gpointer data) {
  auto* self = static_cast<ScriptBridge*>(data);
  const auto request = self->shows_app_page() ? part_request(message) : std::nullopt;
  const auto part =
      request ? self->held_->texts.take(request->first, request->second, HeldTexts::Clock::now())
              : std::nullopt;
  self->held_->schedule_release();
  if (!part) {
    webkit_script_message_reply_return_error_message(reply, kNoSuchPart);
    return TRUE;
  }
  JSCValue* value = string_value(jsc_value_get_context(message), part->bytes());
  webkit_script_message_reply_return_value(reply, value);
  g_object_unref(value);
  return TRUE;
}

}  // namespace quillmere::host::gtk
