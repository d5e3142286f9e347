// Start-up assembly: SNAP decides the guard; the guard comes first, then the
// services in their fixed order; the bundle has the window and permissions.
#include <gtest/gtest.h>
#include <pthread.h>

#include <stdexcept>
#include <thread>

#include "config/build_app_context.h"
#include "config/window_icon.h"
#include "lib/run.h"

namespace {

// The guard stays on when the variable is unset and goes off for a value that is valid UTF-8,
// whatever it says, even an empty one. Invalid bytes count as unset: "\xFF" can never occur in
// UTF-8, and "ok\xC3" stops in the middle of a two-byte character.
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

// The flag only adds or leaves out the first entry; the other five keep their places. The lists
// are compared in order, so swapping two services fails the test.
TEST(HostAssembly, TheGuardComesFirstThenTheServicesInTheirOrder) {
  EXPECT_EQ(
      quillmere_lib::assemble_application(true).plugin_order(),
      (std::vector<std::string>{"single-instance", "store", "shell", "fs", "dialog", "opener"}));
  EXPECT_EQ(quillmere_lib::assemble_application(false).plugin_order(),
            (std::vector<std::string>{"store", "shell", "fs", "dialog", "opener"}));
}

TEST(HostAssembly, TheBundleCarriesTheWindowRecordAndTheIcon) {
  const auto context = quillmere::config::build_app_context({});
  EXPECT_EQ(context.config.identifier, "com.quillmere.app");
  EXPECT_EQ(context.config.product_name, "Quillmere - Markdown Reader");
  EXPECT_FALSE(context.config.content_security_policy);
  ASSERT_EQ(context.config.windows.size(), 1u);
  const auto& window = context.config.windows.front();
  EXPECT_EQ(window.label, "main");
  EXPECT_EQ(window.url, "index.html");
  EXPECT_EQ(window.title, "Quillmere");
  EXPECT_EQ(std::tie(window.width, window.height, window.min_width, window.min_height),
            std::make_tuple(1200, 800, 600, 400));
  EXPECT_EQ(std::tie(context.package.version.major, context.package.version.minor,
                     context.package.version.patch),
            std::make_tuple(1, 0, 5));
  EXPECT_EQ(context.icon.width, 16);
  EXPECT_EQ(context.icon.height, 16);
  // The size must be fixed before pixels are read, since the subspan() calls below are not valid
  // past the end.
  ASSERT_EQ(context.icon.rgba.size(), 1024u);
  // Transparent outside the rounded square, opaque blue near its edge, white
  // somewhere in the letter.
  auto pixel = [&](std::size_t x, std::size_t y) {
    return context.icon.rgba.subspan((y * 16 + x) * 4, 4);
  };
  EXPECT_EQ(pixel(0, 0)[3], 0);
  EXPECT_EQ(pixel(8, 1)[3], 255);
  EXPECT_GT(pixel(8, 1)[2], 200);  // blue
  EXPECT_LT(pixel(8, 1)[0], 80);
  bool has_white = false;
  // Walks all 16 x 16 = 256 pixels, because the letter's exact position is not pinned.
  for (std::size_t i = 0; i < 256; ++i) {
    const auto p = context.icon.rgba.subspan(i * 4, 4);
    has_white = has_white || (p[0] == 255 && p[1] == 255 && p[2] == 255 && p[3] == 255);
  }
  EXPECT_TRUE(has_white);
}

TEST(HostAssembly, ThePageIsGrantedTheStoreShellAndOpenerCallsOnWindowMainOnly) {
  const auto permissions = quillmere::config::permission_authority();
  // Every key gets one call that must pass and two that must fail, each with one argument changed.
  for (const char* key : {"plugin:store|load", "plugin:store|get", "plugin:store|set",
                          "plugin:store|save", "plugin:shell|open", "plugin:opener|open_url"}) {
    EXPECT_TRUE(permissions.admit(key, "main", true)) << key;
    EXPECT_FALSE(permissions.admit(key, "other", true)) << key;
    EXPECT_FALSE(permissions.admit(key, "main", false)) << key;
  }
  EXPECT_FALSE(permissions.admit("plugin:fs|read_file", "main", true));
}

// What the context-creation thread saw of itself.
std::thread::id g_builder_thread;
// The builder takes nothing but the asset table, so it reports what it saw through these globals.
std::size_t g_builder_stack = 0;

// Stands in for the normal builder: it notes its thread and stack size, then returns the real
// bundle, so the test can also check that the result gets back to the caller.
quillmere::host::AppContext build_recording_the_thread(quillmere::host::AssetTable assets) {
  g_builder_thread = std::this_thread::get_id();
  pthread_attr_t attributes;
  // This GNU call fills in the attributes itself, and they need destroying only if it succeeded.
  // If it fails, the size stays 0 and the stack check in the test fails.
  if (pthread_getattr_np(pthread_self(), &attributes) == 0) {
    pthread_attr_getstacksize(&attributes, &g_builder_stack);
    pthread_attr_destroy(&attributes);
  }
  return quillmere::config::build_app_context(assets);
}

// Throws on the builder thread, where an exception that nobody catches would end the process by
// std::terminate instead of a chosen exit code.
quillmere::host::AppContext build_that_fails(quillmere::host::AssetTable) {
  throw std::runtime_error("broken bundle");
}

TEST(HostAssembly, TheBundleIsBuiltOnAThreadOfItsOwnWithAn8MiBStack) {
  const auto context = quillmere_lib::build_context_on_own_thread({}, &build_recording_the_thread);
  EXPECT_EQ(context.config.identifier, "com.quillmere.app");
  // The context has been returned by now, so the builder is done writing the globals.
  EXPECT_NE(g_builder_thread, std::this_thread::get_id());
  // The system may give more than was asked for, so 8 MiB is a lower bound.
  EXPECT_GE(g_builder_stack, 8u * 1024 * 1024);
}

TEST(HostAssemblyDeathTest, ABundleThatFailsToBuildEndsWith101AfterOneLine) {
  // This style runs the test program anew for the child rather than only forking, which matters
  // for code that starts threads.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // The pattern allows one non-empty line on stderr and nothing after its newline, and the code
  // must come from a normal exit, not a signal.
  EXPECT_EXIT(quillmere_lib::build_context_on_own_thread({}, &build_that_fails),
              ::testing::ExitedWithCode(101), "^[^\n]+\n$");
}

TEST(HostAssembly, VersionTextsParseStrictly) {
  const auto v = quillmere::config::parse_version("1.0.5");
  EXPECT_EQ(std::tie(v.major, v.minor, v.patch), std::make_tuple(1, 0, 5));
  for (const char* bad : {"", "1", "1.0", "1.0.5.0", "1.0.x", "1..5", "-1.0.5", "1.0.5 "}) {
    EXPECT_THROW(quillmere::config::parse_version(bad), std::invalid_argument) << bad;
  }
}

}  // namespace
