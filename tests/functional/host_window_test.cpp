// The real executable in a real window: the page served on its own origin,
// the bridge answering, the window as configured, exit status 0 on close.
#include <gtest/gtest.h>

#include <thread>

#include "commands/x11_keyboard.h"
#include "config/window_icon.h"
#include "host/content_security_policy.h"
#include "support/quillmere_instance.h"

namespace {

using namespace quillmere::functional;
using namespace std::chrono_literals;

// Runs the real program once per test and looks at it from two sides: the page through a WebDriver
// session, the window through the X server. The fixture starts the process, waits for its window
// and then for the loaded page, so a test begins with both ready. Messages to the bridge go
// through this script, which passes a text reply on as it is, turns any other into JSON text, and
// reports a rejected promise as "rejected: ...". Tests that close the window themselves let the
// session go first and then check the exit status.
constexpr const char* kCall = R"(
  const [message, done] = arguments;
  window.webkit.messageHandlers.quillmere.postMessage(message).then(
    reply => done(typeof reply === "string" ? reply : JSON.stringify(reply)), e => done("rejected: " + e));
)";

class HostWindow : public ::testing::Test {
 protected:
  // A skip or a failed assertion here keeps the test body from running, so the bodies use window_
  // and driver_ without checking them. TearDown still runs then, and resetting an empty pointer
  // does nothing.
  void SetUp() override {
    if (!have_display()) GTEST_SKIP() << "needs a display (run under xvfb-run)";
    // With SNAP set the single-instance guard is off, so the launch cannot hand over to an
    // instance that is already running.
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

  // Gives back the reply as text, not as a parsed object, so the expected strings in the tests
  // also fix the order of the keys.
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
  // A message that is not an object is still answered with an error reply; the promise is not
  // rejected.
  EXPECT_EQ(call("just text"), R"({"ok":false,"error":"a call needs a name"})");
  const auto stored =
      call({{"name", "plugin:store|load"},
            {"args",
             {{"path", "store.json"},
              {"options", {{"autoSave", false}, {"defaults", nlohmann::json::object()}}}}}});
  EXPECT_EQ(nlohmann::json::parse(stored.get<std::string>()).value("ok", false), true) << stored;

  // Requests of the page go through the asset table. (Another host of the
  // scheme is answered by the same rules, but the page's policy lets the page
  // connect to its own origin only; the serving tests cover that host.)
  const auto fetched = driver_->execute_async(R"(
    const done = arguments[0];
    const paths = ["/assets/missing.js", "/", "/no/such/page"];
    Promise.all(paths.map(path => fetch(path).then(async r =>
      [r.status, r.headers.get("content-type"), r.headers.get("access-control-allow-origin"),
       r.headers.get("content-security-policy"), (await r.text()).slice(0, 200)])))
      .then(done, e => done(String(e)));
  )");
  // Should a fetch fail, the script answers with the error's text instead of an array, and the
  // test stops here before indexing into it.
  ASSERT_TRUE(fetched.is_array()) << fetched;
  // Entry 1 is the answer for "/", the shell itself; the first 200 characters of the other answers
  // must equal it.
  const std::string shell = fetched[1][4];
  for (std::size_t i = 0; i < fetched.size(); ++i) {
    const auto& answer = fetched[i];
    EXPECT_EQ(answer[0], 200) << answer;
    EXPECT_EQ(answer[2], "quillmere://app") << answer;
    EXPECT_EQ(answer[3], std::string(quillmere::host::kContentSecurityPolicy)) << answer;
    EXPECT_EQ(answer[4], shell) << "every miss is answered with the page shell";
  }
  // The content type follows the path asked for, not the body: the missing script is answered with
  // the shell, yet as JavaScript.
  EXPECT_EQ(fetched[0][1], "text/javascript");
  EXPECT_EQ(fetched[1][1], "text/html");

  // The window as configured.
  EXPECT_EQ(window_->title, "Quillmere");
  EXPECT_EQ(std::make_pair(window_->width, window_->height), std::make_pair(1200, 800));
  EXPECT_EQ(std::make_pair(window_->min_width, window_->min_height), std::make_pair(600, 400));
  // The icon is its width, its height, then one value per pixel: 2 + 16 * 16 = 258 entries.
  ASSERT_GE(window_->icon.size(), 2u + 256u);
  EXPECT_EQ(window_->icon[0], 16u);
  EXPECT_EQ(window_->icon[1], 16u);
  const auto& rgba = quillmere::config::kWindowIconRgba;
  // A step of 17 in rows of 16 goes one row down and one column right, so the 16 samples run along
  // the diagonal from 0 to 255.
  for (std::size_t i = 0; i < 256; i += 17) {
    // Reorders the RGBA bytes into one ARGB number: 11 22 33 ff becomes 0xff112233. Alpha is
    // widened before the shift, as 255 << 24 does not fit an int.
    const unsigned long argb = (static_cast<unsigned long>(rgba[i * 4 + 3]) << 24) |
                               (rgba[i * 4] << 16) | (rgba[i * 4 + 1] << 8) | rgba[i * 4 + 2];
    if (rgba[i * 4 + 3] == 255) {
      EXPECT_EQ(window_->icon[2 + i] & 0xffffffffu, argb) << i;
    }
  }

  driver_.reset();
  EXPECT_EQ(app_->close_and_wait(20s), 0) << app_->log();
}

// Real key presses through the X server, as a user's: the keys the
// automation sends go straight to the page and would pass any host.
TEST_F(HostWindow, ZoomKeysReachThePageButNeverZoomTheView) {
  X11Keyboard keyboard;
  if (!keyboard.usable()) GTEST_SKIP() << "no XTEST";
  driver_->execute(R"(
    window.__zoomKeys = [];
    window.addEventListener("keydown", (event) => {
      if (event.ctrlKey && (event.key === "=" || event.key === "-")) window.__zoomKeys.push(event.key);
    }, true);
    return null;
  )");
  const char* scale = "return [window.innerWidth, window.innerHeight, window.devicePixelRatio];";
  const auto before = driver_->execute(scale);
  // The X server sends key presses to the window that has the focus, so this must come first.
  keyboard.focus(window_->id);
  // One step in and two steps out: had the view zoomed, it would end one step smaller. Equal
  // numbers of each could cancel out and hide the zoom.
  keyboard.press(XK_equal, XK_Control_L);
  keyboard.press(XK_minus, XK_Control_L);
  keyboard.press(XK_minus, XK_Control_L);
  ASSERT_TRUE(driver_->wait_until("return window.__zoomKeys.length >= 3", 10s))
      << driver_->execute("return window.__zoomKeys");
  EXPECT_EQ(driver_->execute("return window.__zoomKeys.join(' ')"), "= - -");
  EXPECT_EQ(driver_->execute(scale), before) << "the zoom keys zoomed the web view";
}

TEST_F(HostWindow, NeverLeavesItsOriginNorOpensASecondWindow) {
  driver_->execute("location.href = 'https://example.com/'; return null;");
  // A refused navigation gives no event to wait for, so the test allows it time to happen before
  // looking.
  std::this_thread::sleep_for(1500ms);
  EXPECT_EQ(driver_->url(), "quillmere://app/index.html");

  EXPECT_EQ(driver_->execute("return window.open('quillmere://app/index.html') === null"), true);
  // The srcdoc frame shares the page's origin, so its script could set __framed on the parent if
  // it ran at all.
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

  // No second load, on the page's own origin either: it would drop the open tabs.
  EXPECT_EQ(driver_->execute("window.__sameLoad = true; return true;"), true);
  // The mark lives on the page's window object, which a new load replaces. It therefore shows a
  // reload even where the address stays the same.
  for (const char* target : {"/other.md", "quillmere://app/index.html", "quillmere://app/"}) {
    // The delay lets this call return before the navigation starts. The arrow function has no
    // arguments of its own, so arguments[0] is still the target.
    driver_->execute("setTimeout(() => { location.href = arguments[0]; }, 50); return null;",
                     {target});
    std::this_thread::sleep_for(1000ms);
    EXPECT_EQ(driver_->execute("return window.__sameLoad === true"), true) << target;
    EXPECT_EQ(driver_->url(), "quillmere://app/index.html") << target;
  }
  driver_->execute("setTimeout(() => location.reload(), 50); return null;");
  std::this_thread::sleep_for(1000ms);
  EXPECT_EQ(driver_->execute("return window.__sameLoad === true"), true) << "reload";
  // A jump within the page is no load.
  driver_->execute("location.hash = 'part'; return null;");
  EXPECT_TRUE(driver_->wait_until("return location.hash === '#part'", 5s));
  EXPECT_EQ(driver_->execute("return window.__sameLoad === true"), true);

  driver_.reset();
  EXPECT_EQ(app_->close_and_wait(20s), 0) << app_->log();
}

// Script that runs inside a frame of the page, even one on the page's own
// origin, finds no handler to post to; the top-level page still does.
TEST_F(HostWindow, OnlyTheTopLevelPageReachesTheBridge) {
  // A frame without a source is an empty document on the page's origin, there as soon as it is
  // appended. If it had a handler, the reply to read_file would appear in the failure.
  const auto framed = driver_->execute_async(R"(
    const done = arguments[0];
    const frame = document.createElement("iframe");
    document.body.appendChild(frame);
    const inner = frame.contentWindow.webkit && frame.contentWindow.webkit.messageHandlers &&
      frame.contentWindow.webkit.messageHandlers.quillmere;
    if (!inner) { done("no handler"); return; }
    inner.postMessage({ name: "read_file", args: { path: "/etc/hostname" } })
      .then(done, e => done("rejected: " + e));
  )");
  EXPECT_EQ(framed, "no handler");
  // Shows that the bridge works at the top level, so "no handler" above is not merely a bridge
  // that is absent everywhere.
  EXPECT_EQ(call({{"name", "nope"}, {"args", nlohmann::json::object()}}),
            R"({"ok":false,"error":"Command nope not found"})");
}

TEST_F(HostWindow, WindowCloseFromThePageEndsTheProcessWithZero) {
  // The close is delayed so that the driver gets its answer before the process goes away.
  driver_->execute("setTimeout(() => window.close(), 100); return null;");
  EXPECT_EQ(app_->process().wait_for_exit(20s), 0) << app_->log();
}

}  // namespace
