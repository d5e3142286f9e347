// The application's data folder on Linux, from the data folder's variables.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "platform/app_data_folder.h"

namespace {

using quillmere::platform::app_data_folder;

TEST(AppDataFolder, FollowsTheDataFolderVariables) {
  const auto lookup = [](const std::optional<std::string>& xdg,
                         const std::optional<std::string>& home) {
    // Captured by copy, because the returned function is used after the call that made it has
    // ended.
    return [xdg, home](const char* name) -> std::optional<std::string> {
      // Compares the text; comparing the two char pointers would test addresses instead.
      if (std::string_view(name) == "XDG_DATA_HOME") return xdg;
      if (std::string_view(name) == "HOME") return home;
      return std::nullopt;
    };
  };
  using std::filesystem::path;
  // XDG_DATA_HOME wins when both are set. Without it the folder is built from HOME plus
  // .local/share.
  EXPECT_EQ(app_data_folder("com.quillmere.app", lookup("/data", "/home/ana")),
            path("/data/com.quillmere.app"));
  EXPECT_EQ(app_data_folder("com.quillmere.app", lookup(std::nullopt, "/home/ana")),
            path("/home/ana/.local/share/com.quillmere.app"));
  // A relative XDG_DATA_HOME is invalid and ignored; so is a relative HOME.
  EXPECT_EQ(app_data_folder("com.quillmere.app", lookup("data", "/home/ana")),
            path("/home/ana/.local/share/com.quillmere.app"));
  // With no absolute folder to build on, the answer is empty and not a relative path.
  EXPECT_EQ(app_data_folder("com.quillmere.app", lookup(std::nullopt, "home/ana")), std::nullopt);
  EXPECT_EQ(app_data_folder("com.quillmere.app", lookup(std::nullopt, std::nullopt)), std::nullopt);
}

}  // namespace
