// The choice between the engine's GPU and CPU paths, from the machine's
// graphics devices and the user's own settings.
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
  // The number after renderD does not matter, since a second GPU's node counts as well, but a card
  // entry alone does not.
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

// Every variable the choice reads or sets, unset around each test.
constexpr const char* kVariables[] = {kCpuRendering.variable, kNoCompositing.variable,
                                      kNoCompositing.opposite};

// Gives each test an empty folder in place of the system's device folder, and an environment
// without the variables concerned.
class PageRenderingChoice : public testing::Test {
 protected:
  void SetUp() override {
    // Cleared before the test as well as after it, so that settings from the developer's own shell
    // cannot decide the result.
    unset_all();
    devices_ =
        std::filesystem::temp_directory_path() / ("quillmere-dri-" + std::to_string(::getpid()));
    // The process id in the name keeps test processes that run at the same time out of each
    // other's folder.
    std::filesystem::create_directories(devices_);
  }
  void TearDown() override {
    unset_all();
    std::filesystem::remove_all(devices_);
  }
  static void unset_all() {
    for (const char* variable : kVariables) g_unsetenv(variable);
  }
  // An ordinary file will do, because the choice goes by the names in the folder.
  void add_device(const char* name) { std::ofstream(devices_ / name).put('\n'); }
  static std::string setting(const char* variable) {
    const char* value = g_getenv(variable);
    // The marker tells an unset variable from one set to an empty text.
    return value ? value : "(unset)";
  }
  std::filesystem::path devices_;
};

TEST_F(PageRenderingChoice, DrawsOnTheCpuWithoutCompositingWhenTheMachineHasNoRenderNode) {
  add_device("card0");
  choose_page_rendering(devices_);
  EXPECT_EQ(setting(kCpuRendering.variable), "1");
  EXPECT_EQ(setting(kNoCompositing.variable), "1");
  // The first call has set both variables, and without this reset the second would pass on those
  // leftovers. A missing folder must count as having no render node.
  unset_all();
  choose_page_rendering(devices_ / "missing");
  EXPECT_EQ(setting(kCpuRendering.variable), "1");
  EXPECT_EQ(setting(kNoCompositing.variable), "1");
}

TEST_F(PageRenderingChoice, LeavesTheEngineAloneWithARenderNode) {
  add_device("renderD128");
  choose_page_rendering(devices_);
  EXPECT_EQ(setting(kCpuRendering.variable), "(unset)");
  EXPECT_EQ(setting(kNoCompositing.variable), "(unset)");
}

// No device is added, so each case takes the CPU path and differs only in what the user set
// beforehand.
TEST_F(PageRenderingChoice, KeepsEachSwitchTheUserSetAndSetsTheOthers) {
  struct Case {
    const char* user_sets;
    const char* value;
    const char* cpu_rendering;
    const char* no_compositing;
  };
  // A user's "0" stays "0" instead of becoming "1", while the other switch is still set. With the
  // opposite switch on, the no-compositing variable stays unset, as the two would contradict each
  // other.
  const Case cases[] = {
      {kCpuRendering.variable, "0", "0", "1"},
      {kNoCompositing.variable, "0", "1", "0"},
      // The engine's opposite switch: compositing stays on as the user asked.
      {kNoCompositing.opposite, "1", "1", "(unset)"},
  };
  for (const auto& [user_sets, value, cpu_rendering, no_compositing] : cases) {
    // Each case starts clean, or the switches set by the one before would pass for the user's own.
    unset_all();
    g_setenv(user_sets, value, TRUE);
    choose_page_rendering(devices_);
    EXPECT_EQ(setting(kCpuRendering.variable), cpu_rendering) << user_sets;
    EXPECT_EQ(setting(kNoCompositing.variable), no_compositing) << user_sets;
  }
}

}  // namespace
}  // namespace quillmere::host::gtk
