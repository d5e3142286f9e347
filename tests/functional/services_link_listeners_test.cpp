// The link listeners that the shell service and the URL opener place in the
// page, run in a real web view: which clicks they take over, and what they
// send over the bridge.
#include <gtest/gtest.h>
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <chrono>
#include <functional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "host/shell_service.h"
#include "host/url_opener.h"

namespace quillmere::host {
namespace {

// Loads this page in a web view with the link scripts of both services, clicks its links one by
// one with made-up mouse events, and compares what was cancelled and what was posted over the
// bridge. The fixture builds the view and waits for the load. Each click then runs the main loop,
// during which the message handler fills the list that the test reads afterwards. All rows share
// one loaded page, so no click may navigate and the list is emptied before each.
constexpr const char* kPage = R"html(<!doctype html>
<html><body>
<a id="blank-https" href="https://example.com/x" target="_blank">x</a>
<a id="blank-mailto" href="mailto:ana@example.com" target="_blank">m</a>
<a id="blank-ftp" href="ftp://example.com/" target="_blank">f</a>
<a id="blank-relative" href="other.md" target="_blank">r</a>
<a id="plain-https" href="https://example.com/plain">p</a>
<a id="plain-tel" href="tel:0800">t</a>
<a id="blank-nested" href="https://example.com/nested" target="_blank"><span id="inner">in</span></a>
<div id="handled"><a id="handled-link" href="https://example.com/handled" target="_blank">h</a></div>
<a id="no-href" target="_blank">n</a>
<script>
  // As the document view does for a link it opens itself.
  document.getElementById('handled').addEventListener('click', function (event) {
    event.preventDefault();
    event.stopPropagation();
  });
</script>
</body></html>)html";

// The condition is tested before each pass, and the passes do not block, so the limit holds even
// when no event arrives. Running out of time is not reported: callers look at their own flag or
// result.
void spin_until(const std::function<bool()>& done, std::chrono::milliseconds limit) {
  const auto end = std::chrono::steady_clock::now() + limit;
  while (!done() && std::chrono::steady_clock::now() < end)
    g_main_context_iteration(nullptr, FALSE);
}

class LinkListenerPage : public ::testing::Test {
 protected:
  void SetUp() override {
    // A skip here leaves the pointers null, and TearDown still runs.
    if (!gtk_init_check(nullptr, nullptr)) GTEST_SKIP() << "no display";
    manager_ = webkit_user_content_manager_new();
    // Connected before the handler is registered, so no message can arrive without a receiver. The
    // detail after the colons must match the registered name.
    g_signal_connect(manager_, "script-message-with-reply-received::quillmere",
                     G_CALLBACK(&LinkListenerPage::on_message), this);
    webkit_user_content_manager_register_script_message_handler_with_reply(manager_, "quillmere",
                                                                           nullptr);
    // In the order the host adds the services: shell before opener.
    for (const std::string& source :
         {ShellService({}).page_script(), UrlOpenerService({}).page_script()}) {
      // Injection at document start puts these listeners in place before the page's own script
      // adds its listener.
      WebKitUserScript* script =
          webkit_user_script_new(source.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                                 WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr);
      webkit_user_content_manager_add_script(manager_, script);
      // The manager holds its own reference to the script.
      webkit_user_script_unref(script);
    }
    view_ = WEBKIT_WEB_VIEW(webkit_web_view_new_with_user_content_manager(manager_));
    window_ = gtk_offscreen_window_new();
    gtk_container_add(GTK_CONTAINER(window_), GTK_WIDGET(view_));
    gtk_widget_show_all(window_);

    // Connected before the load starts, or the finished event could be missed. The base address
    // also makes "other.md" resolve to the quillmere scheme rather than to a web address.
    g_signal_connect(view_, "load-changed",
                     G_CALLBACK(+[](WebKitWebView*, WebKitLoadEvent event, gpointer self) {
                       if (event == WEBKIT_LOAD_FINISHED)
                         static_cast<LinkListenerPage*>(self)->loaded_ = true;
                     }),
                     this);
    webkit_web_view_load_html(view_, kPage, "quillmere://app/index.html");
    spin_until([this] { return loaded_; }, std::chrono::seconds(20));
    ASSERT_TRUE(loaded_);
  }

  void TearDown() override {
    // Destroying the window takes the view inside it along, so view_ needs no release of its own;
    // the manager's reference from SetUp is dropped separately.
    if (window_ != nullptr) gtk_widget_destroy(window_);
    if (manager_ != nullptr) g_object_unref(manager_);
  }

  // Records the message and answers at once with the same success reply, whatever was asked, so
  // the posting script's promise resolves. TRUE tells WebKit that the reply is dealt with here.
  static gboolean on_message(WebKitUserContentManager*, JSCValue* value,
                             WebKitScriptMessageReply* reply, gpointer self) {
    char* text = jsc_value_to_json(value, 0);
    static_cast<LinkListenerPage*>(self)->messages_.push_back(nlohmann::json::parse(text));
    g_free(text);
    JSCValue* answer =
        jsc_value_new_string(jsc_value_get_context(value), R"({"ok":true,"value":null})");
    webkit_script_message_reply_return_value(reply, answer);
    g_object_unref(answer);
    return TRUE;
  }

  // Clicks the element and tells whether the click arrived at the window
  // cancelled ("true"/"false"), or never arrived ("null"). A listener of the
  // test, added last, cancels every click so that nothing navigates.
  std::string click(const std::string& id, const nlohmann::json& init) {
    // The JSON text of init and id serves as JavaScript literals. Without bubbles the event would
    // not reach the window, and without cancelable preventDefault would have no effect and seen
    // would stay false. Dispatching is synchronous, so seen is final when it is returned.
    const std::string script = R"js((function () {
      var seen = null;
      function record(event) { seen = event.defaultPrevented; event.preventDefault(); }
      window.addEventListener('click', record);
      var init = )js" + init.dump() +
                               R"js(;
      init.bubbles = true;
      init.cancelable = true;
      document.getElementById()js" +
                               nlohmann::json(id).dump() +
                               R"js().dispatchEvent(new MouseEvent('click', init));
      window.removeEventListener('click', record);
      return String(seen);
    })())js";
    std::string result;
    bool finished = false;
    // The callback must convert to a C function pointer and so cannot capture; the result and the
    // flag travel through its user data.
    struct Pending {
      std::string* result;
      bool* finished;
    } pending{&result, &finished};
    webkit_web_view_evaluate_javascript(
        view_, script.c_str(), -1, nullptr, nullptr, nullptr,
        +[](GObject* view, GAsyncResult* async, gpointer data) {
          auto* pending = static_cast<Pending*>(data);
          GError* error = nullptr;
          // A script exception gives null and sets the error, whose text becomes the result and
          // shows up in the failed comparison.
          JSCValue* value =
              webkit_web_view_evaluate_javascript_finish(WEBKIT_WEB_VIEW(view), async, &error);
          if (value != nullptr) {
            char* text = jsc_value_to_string(value);
            *pending->result = text;
            g_free(text);
            g_object_unref(value);
          } else {
            *pending->result = std::string("error: ") + error->message;
            g_clear_error(&error);
          }
          *pending->finished = true;
        },
        &pending);
    // On a time-out the result stays empty, which matches none of the expected values. The second
    // wait has a condition that is never true, so it lasts its full 150 ms, also where no message
    // is expected.
    spin_until([&] { return finished; }, std::chrono::seconds(10));
    // Let the bridge messages that the click sent arrive.
    spin_until([] { return false; }, std::chrono::milliseconds(150));
    return result;
  }

  WebKitUserContentManager* manager_ = nullptr;
  WebKitWebView* view_ = nullptr;
  GtkWidget* window_ = nullptr;
  bool loaded_ = false;
  std::vector<nlohmann::json> messages_;
};

// A braced list of pairs that start with a string becomes a JSON object. The differing names and
// argument keys here and in opener_open show which service sent a message.
nlohmann::json shell_open(const char* path) {
  return {{"name", "plugin:shell|open"}, {"args", {{"path", path}}}};
}
nlohmann::json opener_open(const char* url) {
  return {{"name", "plugin:opener|open_url"}, {"args", {{"url", url}}}};
}

TEST_F(LinkListenerPage, TakesOverOnlyTheLinksMeantToLeaveThePage) {
  // An explicit empty object dumps as "{}"; a default json would dump as "null", on which the
  // script could not set bubbles.
  const nlohmann::json plain = nlohmann::json::object();
  // A blank target with an https or mailto address goes to the shell, even when the click lands on
  // the span inside the link. Without that target, Ctrl or Shift is needed and the opener answers;
  // adding Alt or Meta, or using button 1, leaves the click alone. For "handled-link" the page
  // stops the event at its div, so the window never sees it and the result is "null".
  const struct {
    const char* id;
    nlohmann::json init;
    const char* cancelled;
    std::vector<nlohmann::json> sent;
  } cases[] = {
      {"blank-https", plain, "true", {shell_open("https://example.com/x")}},
      {"blank-mailto", plain, "true", {shell_open("mailto:ana@example.com")}},
      {"inner", plain, "true", {shell_open("https://example.com/nested")}},
      {"blank-ftp", plain, "false", {}},
      {"blank-relative", plain, "false", {}},
      {"no-href", plain, "false", {}},
      {"plain-https", plain, "false", {}},
      {"plain-https", {{"ctrlKey", true}}, "true", {opener_open("https://example.com/plain")}},
      {"plain-https", {{"shiftKey", true}}, "true", {opener_open("https://example.com/plain")}},
      {"plain-tel", {{"shiftKey", true}}, "true", {opener_open("tel:0800")}},
      {"plain-https", {{"ctrlKey", true}, {"altKey", true}}, "false", {}},
      {"plain-https", {{"ctrlKey", true}, {"metaKey", true}}, "false", {}},
      {"plain-https", {{"ctrlKey", true}, {"button", 1}}, "false", {}},
      {"handled-link", plain, "null", {}},
  };
  for (const auto& c : cases) {
    // The id alone would not identify a row, as "plain-https" occurs with several modifiers.
    SCOPED_TRACE(std::string(c.id) + " " + c.init.dump());
    messages_.clear();
    // Must come before the comparison of messages, because they arrive while click runs the main
    // loop.
    EXPECT_EQ(click(c.id, c.init), c.cancelled);
    // Comparing whole lists also catches a link that both services took, which would give two
    // messages.
    EXPECT_EQ(messages_, c.sent);
  }
}

}  // namespace
}  // namespace quillmere::host
