// Start-up assembly: SNAP decides the guard; the guard comes first, then the
// services in their fixed order; the bundle is built on a thread of its own.
#include <gtest/gtest.h>
#include <pthread.h>

#include <stdexcept>
#include <thread>

#include "config/build_app_context.h"
#include "lib/run.h"

namespace {

// A null pointer stands for a variable that is not set. An empty text counts as set and switches
// the guard off, while bytes that are not valid UTF-8 are treated as if nothing were set. "ok\xC3"
// is invalid because it ends in the middle of a two-byte character.
TEST(HostAssembly, SnapSwitchesTheGuardOffOnlyWhenItIsValidUtf8) {
  struct Case {
    const char* value;
    bool guard;
  };
  for (const Case& c :
       {Case{nullptr, true}, Case{"", false}, Case{"1", false}, Case{"/snap/quillmere/x1", false},
        Case{"\xC3\xA9t\xC3\xA9", false}, Case{"\xFF", true},
        Case{"\xED\xA0\x80", true} /* a lone surrogate */, Case{"ok\xC3", true}}) {
    EXPECT_EQ(quillmere_lib::single_instance_wanted(c.value), c.guard)
        << (c.value ? c.value : "(unset)");
  }
}

// Leaving out the guard must not disturb the rest: the second list is the first without its
// leading entry.
TEST(HostAssembly, TheGuardComesFirstThenTheServicesInTheirOrder) {
  EXPECT_EQ(
      quillmere_lib::assemble_application(true).plugin_order(),
      (std::vector<std::string>{"single-instance", "store", "shell", "fs", "dialog", "opener"}));
  EXPECT_EQ(quillmere_lib::assemble_application(false).plugin_order(),
            (std::vector<std::string>{"store", "shell", "fs", "dialog", "opener"}));
}

// What the context-creation thread saw of itself.
std::thread::id g_builder_thread;
// A global, as a plain function cannot capture a place for its results. It starts at 0 so that the
// size check fails if the thread's attributes could not be read.
std::size_t g_builder_stack = 0;

quillmere::host::AppContext build_recording_the_thread(quillmere::host::AssetTable assets) {
  g_builder_thread = std::this_thread::get_id();
  pthread_attr_t attributes;
  // A successful call fills in the attributes object, which then has to be destroyed; after a
  // failure there is nothing to destroy.
  if (pthread_getattr_np(pthread_self(), &attributes) == 0) {
    pthread_attr_getstacksize(&attributes, &g_builder_stack);
    pthread_attr_destroy(&attributes);
  }
  // Goes on to the real build, so the test can check the returned context as well as the thread.
  return quillmere::config::build_app_context(assets);
}

quillmere::host::AppContext build_that_fails(quillmere::host::AssetTable) {
  throw std::runtime_error("broken bundle");
}

TEST(HostAssembly, TheBundleIsBuiltOnAThreadOfItsOwnWithAn8MiBStack) {
  const auto context = quillmere_lib::build_context_on_own_thread({}, &build_recording_the_thread);
  EXPECT_EQ(context.config.identifier, "com.quillmere.app");
  EXPECT_NE(g_builder_thread, std::this_thread::get_id());
  // At least 8388608 bytes; a larger reported size is accepted too.
  EXPECT_GE(g_builder_stack, 8u * 1024 * 1024);
}

// The pattern allows one non-empty line and nothing after its line break, so a second line of
// output would fail the test.
TEST(HostAssemblyDeathTest, ABundleThatFailsToBuildEndsWith101AfterOneLine) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(quillmere_lib::build_context_on_own_thread({}, &build_that_fails),
              ::testing::ExitedWithCode(101), "^[^\n]+\n$");
}

}  // namespace
