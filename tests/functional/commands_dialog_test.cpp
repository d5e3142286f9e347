// open_file_dialog in the real program under Xvfb: the dialog is a window of
// its own, the page stays served while it is open, and its outcome is the
// command's answer.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <thread>

#include "commands/x11_keyboard.h"
#include "support/quillmere_instance.h"

namespace {

using namespace quillmere::functional;
using namespace std::chrono_literals;

// Starts a call without waiting for it; its reply text lands in
// window.__replies[arguments[0]].
constexpr const char* kStartCall = R"js(
  window.__replies = window.__replies || {};
  const key = arguments[0];
  window.__replies[key] = null;
  window.webkit.messageHandlers.quillmere.postMessage({ name: arguments[1], args: arguments[2] })
    .then((reply) => { window.__replies[key] = typeof reply === 'string' ? reply : JSON.stringify(reply); },
          (error) => { window.__replies[key] = 'posting failed: ' + error; });
  return true;
)js";

class CommandsDialog : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!have_display()) GTEST_SKIP() << "needs a display (run under xvfb-run)";
    const auto store = home_.path() / "data" / "com.quillmere.app" / "store.json";
    std::filesystem::create_directories(store.parent_path());
    std::ofstream(store) << R"({"hasPromptedDefault":{"value":true}})";
    app_ = std::make_unique<QuillmereInstance>(home_, InstanceOptions{.snap = ""});
    main_ = app_->wait_for_window(30s);
    ASSERT_TRUE(main_) << app_->log();
    page_ = app_->drive();
    ASSERT_TRUE(page_->wait_until("return document.readyState === 'complete'", 20s));
  }
  void TearDown() override {
    page_.reset();
    if (app_) {
      EXPECT_EQ(app_->close_and_wait(20s), 0) << app_->log();
    }
  }

  void start(const std::string& key, const std::string& name,
             const nlohmann::json& args = nlohmann::json::object()) {
    page_->execute(kStartCall, {key, name, args});
  }
  // The reply text of a started call, once there.
  std::string reply(const std::string& key, std::chrono::milliseconds limit = 10s) {
    const auto script = "return window.__replies['" + key + "'] !== null;";
    if (!page_->wait_until(script, limit)) return "(no reply)";
    return page_->execute("return window.__replies[arguments[0]];", {key}).get<std::string>();
  }
  // The program's windows other than the main one, once `count` are there.
  std::vector<X11Window> dialogs(std::size_t count) {
    const auto deadline = std::chrono::steady_clock::now() + 20s;
    std::vector<X11Window> others;
    do {
      others.clear();
      for (const auto& w : windows_of(app_->process().pid()))
        if (w.id != main_->id) others.push_back(w);
      if (others.size() >= count) break;
      std::this_thread::sleep_for(100ms);
    } while (std::chrono::steady_clock::now() < deadline);
    return others;
  }

  X11Keyboard keyboard_;
  ScratchFolder home_;
  std::unique_ptr<QuillmereInstance> app_;
  std::optional<X11Window> main_;
  std::unique_ptr<WebDriverSession> page_;
};

TEST_F(CommandsDialog, CancelAnswersNullWhileThePageStaysServed) {
  const auto doc = home_.path() / "served.md";
  std::ofstream(doc) << "still served";

  start("first", "open_file_dialog");
  start("second", "open_file_dialog");
  // Two dialogs at once, neither owned by the main window.
  const auto open = dialogs(2);
  ASSERT_EQ(open.size(), 2u);

  // The page's other calls are answered meanwhile.
  start("read", "read_file", {{"path", doc.string()}});
  EXPECT_EQ(reply("read"), R"({"ok":true,"value":"still served"})");
  EXPECT_EQ(page_->execute("return window.__replies.first;"), nullptr);

  for (const auto& dialog : open) request_close(dialog.id);
  EXPECT_EQ(reply("first"), R"({"ok":true,"value":null})");
  EXPECT_EQ(reply("second"), R"({"ok":true,"value":null})");
  EXPECT_TRUE(dialogs(0).empty());
}

TEST_F(CommandsDialog, ATypedPathAnswersTheOpenedFile) {
  ASSERT_TRUE(keyboard_.usable()) << "XTEST is not available";
  const auto doc = home_.path() / "picked-doc.MD";
  std::ofstream(doc, std::ios::binary) << "# Picked\r\n\"quoted\"\n";

  start("pick", "open_file_dialog");
  const auto open = dialogs(1);
  ASSERT_EQ(open.size(), 1u);
  keyboard_.focus(open[0].id);
  // A freshly mapped dialog drops keys until it has taken the focus in.
  std::this_thread::sleep_for(1s);
  keyboard_.press(XK_l, XK_Control_L);  // the location entry
  keyboard_.type(doc.string());
  // The location entry completes as it is typed; let it finish first.
  std::this_thread::sleep_for(500ms);
  keyboard_.press(XK_Return);

  const auto text = reply("pick", 20s);
  const auto expected = nlohmann::json{
      {"ok", true}, {"value", {{"path", doc.string()}, {"content", "# Picked\r\n\"quoted\"\n"}}}};
  ASSERT_NE(text, "(no reply)");
  EXPECT_EQ(nlohmann::json::parse(text), expected);
  // path first, then content, exactly as written.
  EXPECT_EQ(text.find(R"({"ok":true,"value":{"path":)"), 0u) << text;
}

}  // namespace
