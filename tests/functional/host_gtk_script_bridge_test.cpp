// The bridge in a real web view: a large text answer reaches the page whole
// through its parts, and the parts go only to the relay's world of a page on
// the application's origin, each once, and not after the text was let go. A
// text read again reaches the page whole as the edit of the one before.
#include <gtest/gtest.h>
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "host/gtk/bridge_scripts.h"
#include "host/gtk/main_thread_queue.h"
#include "host/gtk/script_bridge.h"
#include "host/held_texts.h"
#include "platform/utf8.h"

namespace quillmere::host::gtk {
namespace {

using namespace std::chrono_literals;

constexpr auto kIdleLimit = 400ms;

void spin_until(const std::function<bool()>& done, std::chrono::milliseconds limit) {
  const auto end = std::chrono::steady_clock::now() + limit;
  while (!done() && std::chrono::steady_clock::now() < end)
    g_main_context_iteration(nullptr, FALSE);
}

// A text of three full parts and a bit, with a character of two, three and
// four bytes across each place where its part would end were it cut blindly
// (part k begins where character k - 1 does), and the characters that a JSON
// or script text, or the bridge's framing, would treat specially.
std::string large_text() {
  std::string text =
      "\xEF\xBB\xBF{\"id\":1,\"kind\":\"error\"}\n\"quote\" \\u0041 \xE2\x80\xA8\r\n";
  const std::string across[] = {"\xC3\xA9", "\xE6\x97\xA5", "\xF0\x9F\x98\x80"};
  const std::string line = "Markdown caf\xC3\xA9 \xE6\x97\xA5\xE6\x9C\xAC \xF0\x9F\x98\x80 text\n";
  for (std::size_t k = 1; k <= 3; ++k) {
    const std::size_t starts = k * (kTextPartBytes - 1);
    while (text.size() + line.size() < starts) text += line;
    text.append(starts - text.size(), 'x');
    text += across[k - 1];
  }
  text += "\nthe end \xF0\x9D\x90\x80";
  return text;
}

// The length in UTF-16 units of each part of `text`, as the page sees it.
nlohmann::json part_lengths(const std::string& text) {
  nlohmann::json lengths = nlohmann::json::array();
  std::size_t begin = 0;
  for (const std::size_t end : utf8_part_ends(text, kTextPartBytes)) {
    lengths.push_back(
        platform::utf8_to_utf16(std::string_view(text).substr(begin, end - begin)).size());
    begin = end;
  }
  return lengths;
}

class ScriptBridgePage : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!gtk_init_check(nullptr, nullptr)) GTEST_SKIP() << "no display";
    content_ = webkit_user_content_manager_new();
    // Before the bridge's own handler, which ends the signal's emission.
    g_signal_connect(content_, "script-message-with-reply-received::quillmere-part",
                     G_CALLBACK(+[](WebKitUserContentManager*, JSCValue*, WebKitScriptMessageReply*,
                                    gpointer self) -> gboolean {
                       ++static_cast<ScriptBridgePage*>(self)->part_requests_;
                       return FALSE;
                     }),
                     this);
    bridge_ = std::make_unique<ScriptBridge>(
        content_, queue_, "main",
        [this](CommandRequest request, bool from_app_origin) {
          calls_.push_back({request.name, from_app_origin});
          // Answered whatever the origin, as no router here refuses: what
          // the bridge itself hands out is under test.
          if (request.name == "text") {
            request.reply.reply(CommandReply::success_text(text_));
          } else {
            request.reply.reply(CommandReply::success("null"));
          }
        },
        kIdleLimit);
    view_ = WEBKIT_WEB_VIEW(webkit_web_view_new_with_user_content_manager(content_));
    window_ = gtk_offscreen_window_new();
    gtk_container_add(GTK_CONTAINER(window_), GTK_WIDGET(view_));
    gtk_widget_show_all(window_);
    bridge_->attach(view_);
    g_signal_connect(view_, "load-changed",
                     G_CALLBACK(+[](WebKitWebView*, WebKitLoadEvent event, gpointer self) {
                       if (event == WEBKIT_LOAD_FINISHED)
                         ++static_cast<ScriptBridgePage*>(self)->loads_;
                     }),
                     this);
  }

  void TearDown() override {
    if (window_ != nullptr) gtk_widget_destroy(window_);
    bridge_.reset();
    if (content_ != nullptr) g_object_unref(content_);
  }

  void load(const char* base_uri) {
    const int before = loads_;
    webkit_web_view_load_html(view_, "<!doctype html><p>page</p>", base_uri);
    spin_until([&] { return loads_ > before; }, 20s);
    ASSERT_GT(loads_, before) << base_uri;
  }

  // Runs the body of an async function in the page's world (or `world`);
  // the value it resolves with, or {"error": message}.
  JSCValue* run_value(const std::string& body, const char* world, std::string& error) {
    struct Pending {
      bool done = false;
      JSCValue* value = nullptr;
      std::string error;
    } pending;
    webkit_web_view_call_async_javascript_function(
        view_, body.c_str(), -1, nullptr, world, nullptr, nullptr,
        +[](GObject* view, GAsyncResult* result, gpointer data) {
          auto* pending = static_cast<Pending*>(data);
          GError* failure = nullptr;
          pending->value = webkit_web_view_call_async_javascript_function_finish(
              WEBKIT_WEB_VIEW(view), result, &failure);
          if (failure != nullptr) {
            pending->error = failure->message;
            g_clear_error(&failure);
          }
          pending->done = true;
        },
        &pending);
    spin_until([&] { return pending.done; }, 60s);
    error = pending.done ? pending.error : "no answer";
    return pending.value;
  }

  nlohmann::json run(const std::string& body, const char* world = nullptr) {
    std::string error;
    JSCValue* value = run_value(body, world, error);
    if (value == nullptr) return {{"error", error}};
    char* json = jsc_value_to_json(value, 0);
    g_object_unref(value);
    auto parsed = json ? nlohmann::json::parse(json) : nlohmann::json();
    g_free(json);
    return parsed;
  }

  // From the relay's world: a held answer's ticket, by a call of its own.
  nlohmann::json held_ticket() {
    return run(R"js(
      const reply = await window.webkit.messageHandlers.quillmere.postMessage(
          { message: { name: 'text', args: {} }, base: null });
      return { held: typeof reply.held, parts: reply.parts, id: reply.held };
    )js",
               kBridgeWorld);
  }

  // Asks the part handler, from the relay's world, for each request in
  // turn: the text's length in UTF-16 units, or the refusal.
  nlohmann::json ask_parts(const nlohmann::json& requests) {
    return run("const asked = " + requests.dump() + R"js(;
      const seen = [];
      for (const request of asked) {
        try {
          const text = await window.webkit.messageHandlers['quillmere-part'].postMessage(request);
          seen.push(text.length);
        } catch (error) {
          seen.push(String((error && error.message) || error));
        }
      }
      return seen;
    )js",
               kBridgeWorld);
  }

  // The text the page's world is answered with for each of `calls` calls
  // made at once; each is checked to be the same text.
  std::string page_text(int calls = 1) {
    std::string error;
    JSCValue* value = run_value("const calls = " + std::to_string(calls) + R"js(;
      const replies = await Promise.all(Array.from({ length: calls }, () =>
          window.webkit.messageHandlers.quillmere.postMessage({ name: 'text', args: {} })));
      const texts = replies.map((reply) => reply.value);
      return texts.every((text) => text === texts[0]) ? texts[0] : { differ: texts.length };
    )js",
                                nullptr, error);
    if (value == nullptr || !jsc_value_is_string(value)) {
      if (value != nullptr) g_object_unref(value);
      ADD_FAILURE() << "no text: " << error;
      return {};
    }
    GBytes* bytes = jsc_value_to_string_as_bytes(value);
    gsize size = 0;
    const auto* data = static_cast<const char*>(g_bytes_get_data(bytes, &size));
    std::string text(data, size);
    g_bytes_unref(bytes);
    g_object_unref(value);
    return text;
  }

  struct Call {
    std::string name;
    bool from_app_origin;
    bool operator==(const Call&) const = default;
  };

  MainThreadQueue queue_;
  WebKitUserContentManager* content_ = nullptr;
  std::unique_ptr<ScriptBridge> bridge_;
  WebKitWebView* view_ = nullptr;
  GtkWidget* window_ = nullptr;
  int loads_ = 0;
  int part_requests_ = 0;
  std::string text_;
  std::vector<Call> calls_;
};

constexpr const char* kRefused = "the answer is no longer held";

TEST_F(ScriptBridgePage, ALargeTextReachesThePageWholeThroughItsParts) {
  text_ = large_text();
  ASSERT_GT(text_.size(), 3 * kTextPartBytes);
  load("quillmere://app/index.html");

  std::string error;
  JSCValue* value = run_value(R"js(
    const reply = await window.webkit.messageHandlers.quillmere.postMessage(
        { name: 'text', args: {} });
    return Object.keys(reply).join(',') === 'ok,value' && reply.ok === true ? reply.value : reply;
  )js",
                              nullptr, error);
  ASSERT_NE(value, nullptr) << error;
  ASSERT_TRUE(jsc_value_is_string(value));
  GBytes* bytes = jsc_value_to_string_as_bytes(value);
  gsize size = 0;
  const auto* data = static_cast<const char*>(g_bytes_get_data(bytes, &size));
  const std::string received(data, size);
  g_bytes_unref(bytes);
  g_object_unref(value);
  EXPECT_EQ(received.size(), text_.size());
  EXPECT_TRUE(received == text_)
      << "first difference at byte "
      << std::mismatch(received.begin(), received.end(), text_.begin(), text_.end()).first -
             received.begin();
  // Four parts, each asked for once.
  EXPECT_EQ(part_requests_, 4);
  EXPECT_EQ(calls_, (std::vector<Call>{{"text", true}}));

  // A text of one part's size goes whole, without parts.
  text_ = std::string(kTextPartBytes - 1, 'a') + "z";
  EXPECT_EQ(run(R"js(
    const reply = await window.webkit.messageHandlers.quillmere.postMessage(
        { name: 'text', args: {} });
    return [reply.value.length, reply.value.slice(-1)];
  )js"),
            nlohmann::json::array({kTextPartBytes, "z"}));
  EXPECT_EQ(part_requests_, 4);
}

TEST_F(ScriptBridgePage, APartGoesOnceAndOnlyToTheRelaysWorld) {
  text_ = large_text();
  load("quillmere://app/index.html");

  // The page's world has the relay's postMessage alone: no part handler.
  EXPECT_EQ(run("return [typeof window.webkit.messageHandlers['quillmere-part'],"
                "        Object.keys(window.webkit.messageHandlers)];"),
            nlohmann::json::parse(R"(["undefined", ["quillmere"]])"));

  const auto ticket = held_ticket();
  ASSERT_EQ(ticket["held"], "string") << ticket;
  ASSERT_EQ(ticket["parts"], 4) << ticket;
  const std::string id = ticket["id"];
  // Part 2 first: any order; then part 2 again, which lets the whole text go.
  const auto seen = ask_parts({{{"id", id}, {"index", 2}},
                               {{"id", id}, {"index", 0}},
                               {{"id", id}, {"index", 2}},
                               {{"id", id}, {"index", 1}}});
  const auto lengths = part_lengths(text_);
  ASSERT_EQ(lengths.size(), 4u);
  EXPECT_EQ(seen, nlohmann::json::array({lengths[2], lengths[0], kRefused, kRefused}));

  // Only the id it was held under, and only a plain request, reaches a text.
  const std::string other = held_ticket()["id"];
  std::string guessed = other;
  guessed.back() = guessed.back() == '0' ? '1' : '0';
  EXPECT_EQ(ask_parts({{{"id", guessed}, {"index", 0}},
                       {{"id", other.substr(0, 16)}, {"index", 0}},
                       {{"id", other}, {"index", -1}},
                       {{"id", other}, {"index", 0.5}},
                       {{"id", other}, {"index", "0"}},
                       {{"index", 0}},
                       other}),
            nlohmann::json::array(
                {kRefused, kRefused, kRefused, kRefused, kRefused, kRefused, kRefused}));
  // None of those let the text go.
  EXPECT_EQ(ask_parts({{{"id", other}, {"index", 3}}}), nlohmann::json::array({lengths[3]}));
}

TEST_F(ScriptBridgePage, APageOfAnotherOriginGetsNoPart) {
  text_ = large_text();
  load("https://example.com/index.html");
  // The relay is not there; its world still has the handlers, so the call
  // is made by hand, and the bridge tells it is not from the app's origin.
  const auto ticket = held_ticket();
  ASSERT_EQ(ticket["held"], "string") << ticket;
  EXPECT_EQ(calls_, (std::vector<Call>{{"text", false}}));
  EXPECT_EQ(ask_parts({{{"id", ticket["id"]}, {"index", 0}}}), nlohmann::json::array({kRefused}));
  // The page's world has no bridge at all.
  EXPECT_EQ(run("return typeof (window.webkit && window.webkit.messageHandlers &&"
                "    window.webkit.messageHandlers.quillmere);"),
            "undefined");
}

// The first difference of two texts, for a failure's message.
std::ptrdiff_t first_difference(const std::string& a, const std::string& b) {
  return std::mismatch(a.begin(), a.end(), b.begin(), b.end()).first - a.begin();
}

TEST_F(ScriptBridgePage, ATextReadAgainCrossesAsTheEditOfTheOneBefore) {
  load("quillmere://app/index.html");
  text_ = large_text();
  ASSERT_EQ(page_text(), text_);
  EXPECT_EQ(part_requests_, 4);

  // Each version: changed next to characters of two, three and four bytes
  // (the changed bytes of each share their first byte with the one before),
  // the same again, shorter, two calls on the way at once, a different text.
  std::vector<std::string> versions;
  std::string text = text_;
  const std::size_t middle = text.find("\xE6\x97\xA5", 2 * kTextPartBytes);
  text.replace(middle, 3, "\xE6\x97\xA6 new");
  versions.push_back(text);
  text.replace(text.find("caf\xC3\xA9"), 5, "caf\xC3\xA8");
  versions.push_back(text);
  text.replace(text.rfind("\xF0\x9D\x90\x80"), 4, "\xF0\x9D\x90\x81\xF0\x9F\x98\x80");
  versions.push_back(text);
  versions.push_back(text);
  const std::size_t line = text.find("\nMarkdown", text.size() / 2);
  versions.push_back(text.substr(0, line) + text.substr(text.find('\n', line + 1)));
  for (const auto& version : versions) {
    text_ = version;
    const std::string seen = page_text();
    EXPECT_EQ(seen.size(), text_.size());
    EXPECT_TRUE(seen == text_) << "first difference at byte " << first_difference(seen, text_);
  }
  text_.replace(text_.find("text\n", text_.size() / 3), 4, "TEXT");
  const std::string both = page_text(2);
  EXPECT_TRUE(both == text_) << "first difference at byte " << first_difference(both, text_);
  // None of those took parts: what changed crossed, not the whole text.
  EXPECT_EQ(part_requests_, 4);

  text_ = std::string(kTextPartBytes * 2, 'a');
  EXPECT_EQ(page_text(), text_);
  EXPECT_EQ(part_requests_, 6);
  text_.back() = 'b';
  EXPECT_EQ(page_text(), text_);
  EXPECT_EQ(part_requests_, 6);

  // A new page knows no text before it, nor does the bridge.
  load("quillmere://app/index.html");
  EXPECT_EQ(page_text(), text_);
  EXPECT_EQ(part_requests_, 8);
}

TEST_F(ScriptBridgePage, AnEditIsOfTheTextTheRelayNamesOnly) {
  load("quillmere://app/index.html");
  text_ = "caf\xC3\xA9 \xF0\x9F\x98\x80 first version of a text, long enough to be kept";
  // What the bridge answers the relay; that the relay makes the text of it
  // is the test before.
  const auto call = [&](const std::string& base) {
    return run(R"js(
      return await window.webkit.messageHandlers.quillmere.postMessage(
          { message: { name: 'text', args: {} }, base: )js" +
                   base + "});",
               kBridgeWorld);
  };
  const auto first = call("null");
  ASSERT_TRUE(first["keep"].is_string()) << first;
  EXPECT_EQ(first["value"].get<std::string>(), text_);
  const std::string kept = first["keep"];

  text_ = "caf\xC3\xA9 \xF0\x9F\x98\x80 second version of a text, long enough to be kept";
  const auto edit = call(nlohmann::json(kept).dump());
  EXPECT_EQ(edit["base"], kept) << edit;
  // The kept start is "café 😀 ", 8 units (the emoji is two).
  EXPECT_EQ(edit["kept"], 8) << edit;
  EXPECT_EQ(edit["inserted"], "second") << edit;
  EXPECT_EQ(edit["keptEnd"], text_.size() - 8 - 3 - 6) << edit;
  EXPECT_FALSE(edit.contains("value")) << edit;

  // Any other name, or none, gives the whole text.
  std::string guessed = kept;
  guessed.back() = guessed.back() == '0' ? '1' : '0';
  for (const std::string& base : {nlohmann::json(guessed).dump(), std::string("null"),
                                  std::string("42"), nlohmann::json(kept.substr(0, 16)).dump()}) {
    const auto whole = call(base);
    EXPECT_EQ(whole["value"], text_) << base << ": " << whole;
    EXPECT_FALSE(whole.contains("base")) << base;
  }
  // With two newer texts kept, the first is let go.
  EXPECT_EQ(call(nlohmann::json(kept).dump())["value"], text_);
}

TEST_F(ScriptBridgePage, AHeldTextIsLetGoWhenLeftIdleOrWhenThePageLoadsAgain) {
  text_ = large_text();
  load("quillmere://app/index.html");
  const std::string idle = held_ticket()["id"];
  const std::string busy = held_ticket()["id"];
  // Each part asked for keeps the text for another while.
  for (int index = 0; index < 3; ++index) {
    spin_until([] { return false; }, kIdleLimit * 2 / 3);
    EXPECT_EQ(ask_parts({{{"id", busy}, {"index", index}}}).at(0).is_number(), true) << index;
  }
  EXPECT_EQ(ask_parts({{{"id", idle}, {"index", 0}}}), nlohmann::json::array({kRefused}));

  const std::string before_load = held_ticket()["id"];
  load("quillmere://app/index.html");
  EXPECT_EQ(ask_parts({{{"id", before_load}, {"index", 0}}}), nlohmann::json::array({kRefused}));
}

}  // namespace
}  // namespace quillmere::host::gtk
