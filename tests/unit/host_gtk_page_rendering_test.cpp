// The choice between the engine's GPU and CPU drawing, from the machine's
// graphics devices and the user's own setting.
#include <glib.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "host/gtk/page_rendering.h"

namespace quillmere::host::gtk {
namespace {

TEST(PageRendering, DrawsOnTheCpuOnlyWithoutARenderNode) {
  struct Case {
    const char* machine;
    std::vector<std::string> entries;
    bool on_cpu;
  };
  const Case cases[] = {
      {"no device folder", {}, true},
      {"a display device alone", {"card0", "by-path"}, true},
      {"a render node", {"card0", "renderD128", "by-path"}, false},
      {"a second GPU's render node", {"card1", "renderD129"}, false},
  };
  for (const auto& [machine, entries, on_cpu] : cases) {
    EXPECT_EQ(draw_on_cpu(entries), on_cpu) << machine;
  }
}

class PageRenderingChoice : public testing::Test {
 protected:
  void SetUp() override {
    g_unsetenv(kCpuRenderingVariable);
    devices_ =
        std::filesystem::temp_directory_path() / ("quillmere-dri-" + std::to_string(::getpid()));
    std::filesystem::create_directories(devices_);
  }
  void TearDown() override {
    g_unsetenv(kCpuRenderingVariable);
    std::filesystem::remove_all(devices_);
  }
  void add_device(const char* name) { std::ofstream(devices_ / name).put('\n'); }
  static std::string setting() {
    const char* value = g_getenv(kCpuRenderingVariable);
    return value ? value : "(unset)";
  }
  std::filesystem::path devices_;
};

TEST_F(PageRenderingChoice, AsksForCpuDrawingWhenTheMachineHasNoRenderNode) {
  add_device("card0");
  choose_page_rendering(devices_);
  EXPECT_EQ(setting(), "1");
  g_unsetenv(kCpuRenderingVariable);
  choose_page_rendering(devices_ / "missing");
  EXPECT_EQ(setting(), "1");
}

TEST_F(PageRenderingChoice, LeavesTheEngineAloneWithARenderNodeOrTheUsersSetting) {
  add_device("renderD128");
  choose_page_rendering(devices_);
  EXPECT_EQ(setting(), "(unset)");
  std::filesystem::remove(devices_ / "renderD128");
  g_setenv(kCpuRenderingVariable, "0", TRUE);
  choose_page_rendering(devices_);
  EXPECT_EQ(setting(), "0");
}

}  // namespace
}  // namespace quillmere::host::gtk
