// Which paths name another machine.
#include <gtest/gtest.h>

#include "platform/network_path.h"

namespace {

// Runs a table of path texts through is_network_path and expects true exactly when the first two
// characters are both separators, slash or backslash in either order, so "//host" counts while
// "pictures//x.png", "/" and the empty text do not.
TEST(NetworkPath, TwoLeadingSeparatorsInAnyMix) {
  const struct {
    const char* path;
    bool network;
  } cases[] = {
      {"\\\\host\\share\\x.png", true},
      {"//host/share/x.png", true},
      {"\\\\?\\UNC\\host\\share\\x.png", true},
      {"\\\\?\\C:\\x.png", true},
      {"\\\\.\\pipe\\x", true},
      {"/\\host\\share", true},
      {"\\/host/share", true},
      {"/home/a/x.png", false},
      {"C:\\pictures\\x.png", false},
      {"C:/pictures/x.png", false},
      {"\\pictures\\x.png", false},
      {"pictures//x.png", false},
      {"/", false},
      {"", false},
  };
  for (const auto& c : cases)
    EXPECT_EQ(quillmere::platform::is_network_path(c.path), c.network) << c.path;
}

}  // namespace
