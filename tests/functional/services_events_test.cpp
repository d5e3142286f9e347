// Events in the real window: the page subscribes through the event service,
// a change of the open document's file reaches its listener, and once the tab
// is closed (and the page has unlistened) no event script runs for it.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <thread>

#include "support/quillmere_instance.h"
#include "support/x11_errors.h"

namespace {

using namespace quillmere::functional;
using namespace std::chrono_literals;

// Keeps every event script's [name, payload, handlers] in window.__scripts.
constexpr const char* kRecordScripts = R"js(
  window.__scripts = [];
  const deliver = window.__QUILLMERE_EVENT__;
  window.__QUILLMERE_EVENT__ = (name, payload, handlers) => {
    window.__scripts.push([name, payload, handlers]);
    if (deliver) deliver(name, payload, handlers);
  };
  return true;
)js";

constexpr const char* kCall = R"js(
  const done = arguments[arguments.length - 1];
  window.webkit.messageHandlers.quillmere.postMessage({ name: arguments[0], args: arguments[1] })
    .then((reply) => done(typeof reply === 'string' ? JSON.parse(reply) : reply),
          (error) => done({ ok: false, error: String(error) }));
)js";

std::string shows(const std::string& text) {
  return "const view = document.querySelector('.markdown-body');"
         "return !!view && view.textContent.includes(" +
         nlohmann::json(text).dump() + ");";
}

TEST(ServicesEvents, FileChangesReachTheListenerUntilTheTabThatWatchedItCloses) {
  if (!have_display()) GTEST_SKIP() << "needs a display (run under xvfb-run)";
  tolerate_x_errors();
  ScratchFolder home;
  const auto store = home.path() / "data" / "com.quillmere.app" / "store.json";
  std::filesystem::create_directories(store.parent_path());
  std::ofstream(store) << R"({"hasPromptedDefault":{"value":true}})";
  const auto doc = (home.path() / "watched.md").string();
  std::ofstream(doc) << "# First text\n";

  QuillmereInstance app(home, {.args = {doc}, .snap = "1"});
  ASSERT_TRUE(app.wait_for_window(30s)) << app.log();
  auto page = app.drive();
  ASSERT_TRUE(page->wait_until(shows("First text"), 20s)) << app.log();
  ASSERT_EQ(page->execute(kRecordScripts), true);
  std::this_thread::sleep_for(500ms);  // the page's unwatch/watch pair settles

  // The host names the page's handlers: the subscription went through listen.
  std::ofstream(doc, std::ios::trunc) << "# Second text\n";
  ASSERT_TRUE(page->wait_until(shows("Second text"), 10s)) << app.log();
  const auto scripts = page->execute("return window.__scripts");
  ASSERT_FALSE(scripts.empty());
  for (const auto& script : scripts) {
    EXPECT_EQ(script[0], "file-changed") << scripts;
    EXPECT_EQ(script[1], doc) << scripts;
    ASSERT_TRUE(script[2].is_array()) << scripts;
    EXPECT_EQ(script[2].size(), 1u) << "one listener: " << scripts;
  }

  // A listener of the page's own, registered by hand, is answered an id and
  // named with the handler number it gave.
  const auto listened = page->execute_async(
      kCall, {"plugin:event|listen", {{"event", "file-changed"}, {"handler", 999999}}});
  ASSERT_EQ(listened["ok"], true) << listened;
  const auto& own_id = listened["value"];
  std::ofstream(doc, std::ios::trunc) << "# Third text\n";
  ASSERT_TRUE(page->wait_until(
      "return window.__scripts.some(([, , h]) => h.length === 2 && h.includes(999999));", 10s));
  EXPECT_EQ(page->execute_async(kCall, {"plugin:event|unlisten",
                                        {{"event", "file-changed"}, {"eventId", own_id}}})["ok"],
            true);

  // Closing the tab ends the page's subscription; the file stays watched, but
  // the host runs no event script for its changes any more.
  ASSERT_EQ(
      page->execute(
          "const tab = document.querySelector('[title=' + JSON.stringify(arguments[0]) + ']');"
          "if (!tab) return false; tab.querySelector('button').click(); return true;",
          {doc}),
      true);
  ASSERT_TRUE(page->wait_until("return !document.querySelector('.markdown-body');", 10s));
  std::this_thread::sleep_for(500ms);  // the unlisten reaches the host
  page->execute("window.__scripts.length = 0; return true;");
  std::ofstream(doc, std::ios::trunc) << "# Fourth text\n";
  std::this_thread::sleep_for(2s);
  EXPECT_EQ(page->execute("return window.__scripts"), nlohmann::json::array());

  page.reset();
  EXPECT_EQ(app.close_and_wait(20s), 0) << app.log();
}

}  // namespace
