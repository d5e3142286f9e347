// The permission set the page is granted.
#include <gtest/gtest.h>

#include "config/build_app_context.h"

namespace {

TEST(PermissionSet, ThePageIsGrantedTheStoreShellAndOpenerCallsOnWindowMainOnly) {
  const auto permissions = quillmere::config::permission_authority();
  // Each key is admitted once and then refused twice with a single condition changed, first the
  // window label and then the last flag, so a failure shows which of the two checks was lost.
  for (const char* key : {"plugin:store|load", "plugin:store|get", "plugin:store|set",
                          "plugin:store|save", "plugin:shell|open", "plugin:opener|open_url"}) {
    EXPECT_TRUE(permissions.admit(key, "main", true)) << key;
    EXPECT_FALSE(permissions.admit(key, "other", true)) << key;
    EXPECT_FALSE(permissions.admit(key, "main", false)) << key;
  }
  EXPECT_FALSE(permissions.admit("plugin:fs|read_file", "main", true));
}

}  // namespace
