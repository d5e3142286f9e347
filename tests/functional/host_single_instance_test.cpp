// The single-instance guard over the session bus, switched off by SNAP.
#include <gtest/gtest.h>

#include <thread>

#include "support/page_events.h"
#include "support/quillmere_instance.h"

namespace {

using namespace quillmere::functional;
using namespace std::chrono_literals;

// Launches the real program twice on one home folder and checks whether the second process hands
// over to the first or runs by itself. For a hand-over, the first instance's page records the
// events it gets, and the test reads them back from window.__seen. That recorder must be installed
// once the page has loaded and before the later launch starts, or the event could be missed. With
// SNAP set, or with no session bus within reach, both processes are expected to show a window and
// to close with status 0 independently.
class HostSingleInstance : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!have_display()) GTEST_SKIP() << "needs a display (run under xvfb-run)";
  }
  ScratchFolder home_;
};

TEST_F(HostSingleInstance, WithoutSnapALaterLaunchHandsOverAndExitsZero) {
  QuillmereInstance first(home_, {});
  ASSERT_TRUE(first.wait_for_window(20s)) << first.log();
  auto driver = first.drive();
  ASSERT_TRUE(driver->wait_until("return document.readyState === 'complete'", 20s));
  ASSERT_EQ(driver->execute(kRecordEvents), true);

  ScratchFolder elsewhere;
  // Three arguments are to give a single event, for the middle one: "x.txt" is passed over, and
  // "z.md" after it brings no second event.
  QuillmereInstance later(home_, {.args = {"x.txt", "a|b c.md", "z.md"},
                                  .automation = false,
                                  .cwd = elsewhere.path().string()});
  // Nothing closes the first instance before the end of the test, so a launch that opened its own
  // window instead of handing over would use up the 20 seconds here.
  EXPECT_EQ(later.process().wait_for_exit(20s), 0) << later.log();
  EXPECT_TRUE(windows_of(later.process().pid()).empty());

  // The running instance got the arguments intact ("|" and blank included),
  // the relative one in the later launch's folder.
  EXPECT_TRUE(driver->wait_until("return window.__seen.length > 0", 10s));
  // The whole list is compared, so an extra event recorded by now fails the test as well.
  EXPECT_EQ(
      driver->execute("return window.__seen"),
      nlohmann::json::array({{"file-association-open", (elsewhere.path() / "a|b c.md").string()}}));
  EXPECT_TRUE(first.process().running());

  driver.reset();
  EXPECT_EQ(first.close_and_wait(20s), 0) << first.log();
}

TEST_F(HostSingleInstance, ArgumentsThatLookLikeToolkitOptionsAreHandedOverToo) {
  QuillmereInstance first(home_, {});
  ASSERT_TRUE(first.wait_for_window(20s)) << first.log();
  auto driver = first.drive();
  ASSERT_TRUE(driver->wait_until("return document.readyState === 'complete'", 20s));
  ASSERT_EQ(driver->execute(kRecordEvents), true);

  // The toolkit's launcher would take "--gapplication-service" for its own
  // option (and then wait for ever) and could drop the "--".
  ScratchFolder elsewhere;
  // Of these only "-v.md" is to arrive as a file, although it starts with a dash.
  QuillmereInstance later(home_, {.args = {"--gapplication-service", "--", "-v.md"},
                                  .automation = false,
                                  .cwd = elsewhere.path().string()});
  EXPECT_EQ(later.process().wait_for_exit(20s), 0) << later.log();
  EXPECT_TRUE(driver->wait_until("return window.__seen.length > 0", 10s));
  EXPECT_EQ(
      driver->execute("return window.__seen"),
      nlohmann::json::array({{"file-association-open", (elsewhere.path() / "-v.md").string()}}));

  driver.reset();
  EXPECT_EQ(first.close_and_wait(20s), 0) << first.log();
}

TEST_F(HostSingleInstance, WithSnapSetEveryLaunchOpensItsOwnWindow) {
  QuillmereInstance first(home_, {.snap = "", .automation = false});
  ASSERT_TRUE(first.wait_for_window(20s)) << first.log();
  QuillmereInstance second(home_, {.snap = "/snap/quillmere/1", .automation = false});
  const auto window = second.wait_for_window(20s);
  ASSERT_TRUE(window) << second.log();
  EXPECT_EQ(window->title, "Quillmere");
  // The second launch must not have ended or replaced the first.
  EXPECT_TRUE(first.process().running());
  EXPECT_EQ(second.close_and_wait(20s), 0) << second.log();
  EXPECT_EQ(first.close_and_wait(20s), 0) << first.log();
}

TEST_F(HostSingleInstance, WithoutASessionBusALaunchRunsAsItsOwnInstance) {
  QuillmereInstance first(home_, {.automation = false});
  ASSERT_TRUE(first.wait_for_window(20s)) << first.log();
  // SNAP is not set here, so only the unreachable bus address keeps this launch from finding the
  // first one. It has to carry on alone rather than fail.
  QuillmereInstance second(
      home_, {.automation = false,
              .extra_env = {{"DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/bus"}}});
  ASSERT_TRUE(second.wait_for_window(20s)) << second.log();
  EXPECT_EQ(second.close_and_wait(20s), 0) << second.log();
  EXPECT_EQ(first.close_and_wait(20s), 0) << first.log();
}

}  // namespace
