// Files dragged onto the real window reach the page as "drag-drop" events
// instead of the web view opening them.
#include <gtest/gtest.h>

#include <fstream>

#include "support/quillmere_instance.h"

namespace {

using namespace quillmere::functional;
using namespace std::chrono_literals;

// Starts the program with a home folder of its own and wraps the page's event function so that
// every "drag-drop" payload is also kept in a list. A separate process then drags two files onto
// the window, and the kept list is checked for order, paths and position. The wrapper has to be in
// place before the drag source starts, because events delivered earlier are not recorded.
TEST(HostFileDrop, ADropReachesThePageAsDragDropEventsWithThePaths) {
  if (!have_display()) GTEST_SKIP() << "needs a display (run under xvfb-run)";
  ScratchFolder home;
  QuillmereInstance app(home, {.snap = "1"});
  ASSERT_TRUE(app.wait_for_window(20s)) << app.log();
  auto driver = app.drive();
  ASSERT_TRUE(driver->wait_until("return document.readyState === 'complete'", 20s));
  ASSERT_EQ(driver->execute(R"(
    window.__drops = [];
    const deliver = window.__QUILLMERE_EVENT__;
    window.__QUILLMERE_EVENT__ = (name, payload, handlers) => {
      if (name === "drag-drop") window.__drops.push(payload);
      if (deliver) deliver(name, payload, handlers);
    };
    return true;
  )"),
            true);

  // A blank in one name and a "|" in the other: a path split or altered at either on its way to
  // the page fails the comparison below.
  const auto first = (home.path() / "notes one.md").string();
  const auto second = (home.path() / "b|c.txt").string();
  std::ofstream(first) << "# Dropped\n";
  std::ofstream(second) << "x";
  LaunchedProcess source({{DRAG_SOURCE_EXE, "600", "400", first, second}, {}, {}, app.log_file()});
  EXPECT_EQ(source.wait_for_exit(30s), 0) << "the drag did not finish";

  // The drag source may exit before the page has run its handler, so the drop is waited for before
  // the list is read.
  ASSERT_TRUE(driver->wait_until("return window.__drops.some(p => p.type === 'drop')", 10s));
  const auto drops = driver->execute("return window.__drops");
  ASSERT_GE(drops.size(), 2u) << drops;
  const nlohmann::json paths = {first, second};
  EXPECT_EQ(drops.front()["type"], "enter") << drops;
  EXPECT_EQ(drops.front()["paths"], paths);
  EXPECT_EQ(drops.back()["type"], "drop") << drops;
  EXPECT_EQ(drops.back()["paths"], paths);
  EXPECT_NEAR(drops.back()["position"]["x"].get<double>(), 600, 2);
  EXPECT_NEAR(drops.back()["position"]["y"].get<double>(), 400, 2);
  // Covers what lies between the first and last entry: of four events, numbers 1 and 2; of two,
  // none.
  for (std::size_t i = 1; i + 1 < drops.size(); ++i) {
    EXPECT_EQ(drops[i]["type"], "over") << "nothing leaves before the drop: " << drops;
  }
  // The web view itself did not open the file.
  EXPECT_EQ(driver->url().rfind("quillmere://app/", 0), 0u);

  driver.reset();
  EXPECT_EQ(app.close_and_wait(20s), 0) << app.log();
}

}  // namespace
