// A start-up that cannot open its window ends with status 101 after one line
// on standard error.
#include <gtest/gtest.h>

#include <algorithm>

#include "support/quillmere_instance.h"

namespace {

using namespace quillmere::functional;
using namespace std::chrono_literals;

TEST(HostStartup, WithoutADisplayItEndsWith101AfterOneLine) {
  ScratchFolder home;
  QuillmereInstance app(
      home, {.snap = "1",
             .automation = false,
             .extra_env = {{"DISPLAY", std::nullopt}, {"WAYLAND_DISPLAY", std::nullopt}}});
  EXPECT_EQ(app.process().wait_for_exit(20s), 101);
  const std::string log = app.log();
  EXPECT_EQ(std::count(log.begin(), log.end(), '\n'), 1) << log;
  EXPECT_EQ(log, "error while running the application: cannot open the display\n");
}

}  // namespace
