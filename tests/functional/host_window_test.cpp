// The real executable in a real window: the page served on its own origin,
// the bridge answering, the window as configured, exit status 0 on close.
#include <gtest/gtest.h>

#include <thread>

#include "config/window_icon.h"
#include "support/quillmere_instance.h"

namespace {

using namespace quillmere::functional;
using namespace std::chrono_literals;

constexpr const char* kCall = R"(
  const [message, done] = arguments;
  window.webkit.messageHandlers.quillmere.postMessage(message).then(done, e => done("rejected: " + e));
)";

class HostWindow : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!have_display()) GTEST_SKIP() << "needs a display (run under xvfb-run)";
    app_ = std::make_unique<QuillmereInstance>(home_, InstanceOptions{.snap = "1"});
    window_ = app_->wait_for_window(20s);
    ASSERT_TRUE(window_) << app_->log();
    driver_ = app_->drive();
    ASSERT_TRUE(driver_->wait_until("return document.readyState === 'complete'", 20s));
  }
  void TearDown() override {
    driver_.reset();
    app_.reset();
  }

  nlohmann::json call(const nlohmann::json& message) {
    return driver_->execute_async(kCall, {message});
  }

  ScratchFolder home_;
  std::unique_ptr<QuillmereInstance> app_;
  std::optional<X11Window> window_;
  std::unique_ptr<WebDriverSession> driver_;
};

TEST_F(HostWindow, ServesThePageAnswersTheBridgeAndExitsZeroWhenClosed) {
  EXPECT_EQ(driver_->url(), "quillmere://app/index.html");
  EXPECT_EQ(driver_->execute("return document.getElementById('root') !== null"), true);

  EXPECT_EQ(call({{"name", "nope"}, {"args", nlohmann::json::object()}}),
            R"({"ok":false,"error":"Command nope not found"})");
  EXPECT_EQ(call({{"name", "plugin:fs|write_file"}, {"args", {{"path", "/tmp/x"}}}}),
            R"({"ok":false,"error":"Command plugin:fs|write_file not allowed"})");
  EXPECT_EQ(call("just text"), R"({"ok":false,"error":"a call needs a name and an args object"})");
  const auto stored =
      call({{"name", "plugin:store|load"},
            {"args",
             {{"path", "store.json"},
              {"options", {{"autoSave", false}, {"defaults", nlohmann::json::object()}}}}}});
  EXPECT_EQ(nlohmann::json::parse(stored.get<std::string>()).value("ok", false), true) << stored;

  // Requests of the page go through the asset table.
  const auto fetched = driver_->execute_async(R"(
    const done = arguments[0];
    Promise.all(["/assets/missing.js", "/", "/no/such/page"].map(path => fetch(path).then(async r =>
      [r.status, r.headers.get("content-type"), r.headers.get("access-control-allow-origin"),
       r.headers.get("content-security-policy"), (await r.text()).slice(0, 200)])))
      .then(done, e => done(String(e)));
  )");
  ASSERT_TRUE(fetched.is_array()) << fetched;
  const std::string shell = fetched[1][4];
  for (const auto& answer : fetched) {
    EXPECT_EQ(answer[0], 200) << answer;
    EXPECT_EQ(answer[2], "quillmere://app") << answer;
    EXPECT_TRUE(answer[3].is_null()) << answer;
    EXPECT_EQ(answer[4], shell) << "every miss is answered with the page shell";
  }
  EXPECT_EQ(fetched[0][1], "text/javascript");
  EXPECT_EQ(fetched[1][1], "text/html");

  // The window as configured.
  EXPECT_EQ(window_->title, "Quillmere");
  EXPECT_EQ(std::make_pair(window_->width, window_->height), std::make_pair(1200, 800));
  EXPECT_EQ(std::make_pair(window_->min_width, window_->min_height), std::make_pair(600, 400));
  ASSERT_GE(window_->icon.size(), 2u + 256u);
  EXPECT_EQ(window_->icon[0], 16u);
  EXPECT_EQ(window_->icon[1], 16u);
  const auto& rgba = quillmere::config::kWindowIconRgba;
  for (std::size_t i = 0; i < 256; i += 17) {
    const unsigned long argb = (static_cast<unsigned long>(rgba[i * 4 + 3]) << 24) |
                               (rgba[i * 4] << 16) | (rgba[i * 4 + 1] << 8) | rgba[i * 4 + 2];
    if (rgba[i * 4 + 3] == 255) {
      EXPECT_EQ(window_->icon[2 + i] & 0xffffffffu, argb) << i;
    }
  }

  driver_.reset();
  EXPECT_EQ(app_->close_and_wait(20s), 0) << app_->log();
}

TEST_F(HostWindow, NeverLeavesItsOriginNorOpensASecondWindow) {
  driver_->execute("location.href = 'https://example.com/'; return null;");
  std::this_thread::sleep_for(1500ms);
  EXPECT_EQ(driver_->url(), "quillmere://app/index.html");

  EXPECT_EQ(driver_->execute("return window.open('quillmere://app/index.html') === null"), true);
  EXPECT_EQ(driver_->execute(R"(
    for (const src of ["https://example.com/", "data:text/html,<script>parent.__framed=1</script>"]) {
      const frame = document.createElement("iframe");
      frame.src = src;
      document.body.appendChild(frame);
    }
    const local = document.createElement("iframe");
    local.srcdoc = "<script>parent.__framed = 2</script>";
    document.body.appendChild(local);
    return true;
  )"),
            true);
  std::this_thread::sleep_for(1500ms);
  EXPECT_EQ(driver_->execute("return window.__framed === undefined"), true)
      << "a frame of another origin ran script";
  EXPECT_EQ(windows_of(app_->process().pid()).size(), 1u);

  // A path on the page's own origin loads the page afresh.
  // Navigating after the script has answered: an unload while the driver still waits for
  // the answer is reported as a lost frame.
  driver_->execute("setTimeout(() => { location.href = '/other.md'; }, 50); return null;");
  EXPECT_TRUE(driver_->wait_until(
      "return location.href === 'quillmere://app/other.md' && document.readyState === 'complete'"
      " && document.getElementById('root') !== null",
      10s));

  driver_.reset();
  EXPECT_EQ(app_->close_and_wait(20s), 0) << app_->log();
}

TEST_F(HostWindow, WindowCloseFromThePageEndsTheProcessWithZero) {
  driver_->execute("setTimeout(() => window.close(), 100); return null;");
  EXPECT_EQ(app_->process().wait_for_exit(20s), 0) << app_->log();
}

}  // namespace
