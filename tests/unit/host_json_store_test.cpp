// The store service's commands as the page calls them, and its save at exit.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "support/store_folder.h"

namespace quillmere::host {
namespace {

using testing::call;
using testing::load_store;
using testing::StoreFolder;

// The file is rewritten between the two loads so that a second read would show up as "light". The
// unsaved fontSize has to survive as well, so both the loaded and the set values must come from
// the store already in memory.
TEST(JsonStoreService, LaterLoadsShareTheStoreAndDoNotReadTheFileAgain) {
  StoreFolder folder;
  folder.write_store(R"({"theme":{"value":"dark"}})");
  auto service = folder.service();
  const auto first = load_store(service);
  // The page wraps each setting in an object of its own, and the store keeps that object whole. A
  // later get answers with a pair, the stored value and whether the key was found, here
  // [{"value":20},true].
  ASSERT_TRUE(
      call(service, "set", {{"rid", first}, {"key", "fontSize"}, {"value", {{"value", 20}}}}).ok);
  folder.write_store(R"({"theme":{"value":"light"}})");  // changed behind the program's back

  // As after a reload of the page.
  const auto second = load_store(service);
  // The id is the same rather than merely an equivalent one, so a page that still holds the first
  // id and one that has just reloaded work on the same store.
  EXPECT_EQ(second, first);
  EXPECT_EQ(call(service, "get", {{"rid", second}, {"key", "theme"}}).body,
            R"([{"value":"dark"},true])");
  EXPECT_EQ(call(service, "get", {{"rid", second}, {"key", "fontSize"}}).body,
            R"([{"value":20},true])");
}

TEST(JsonStoreService, SetChangesMemoryOnlyUntilSave) {
  StoreFolder folder;
  folder.write_store(R"({"theme":{"value":"dark"}})");
  auto service = folder.service();
  const auto rid = load_store(service);
  ASSERT_TRUE(
      call(service, "set", {{"rid", rid}, {"key", "theme"}, {"value", {{"value", "light"}}}}).ok);
  // The text is compared exactly, so any write would be noticed: a save lays the object out over
  // several indented lines, while the text put there by the test is on one line.
  EXPECT_EQ(folder.read_store(), R"({"theme":{"value":"dark"}})");
  EXPECT_EQ(call(service, "get", {{"rid", rid}, {"key", "theme"}}).body,
            R"([{"value":"light"},true])");
}

// No "save" command is sent here, so the text found afterwards can only have been written by
// on_exit.
TEST(JsonStoreService, OnExitSavesEveryStoreOnceMore) {
  StoreFolder folder;
  {
    // The block ends the first service's life before the second is made. The value read by the
    // next run must therefore have passed through the file.
    auto service = folder.service();
    const auto rid = load_store(service);
    ASSERT_TRUE(call(service, "set",
                     {{"rid", rid}, {"key", "hasPromptedDefault"}, {"value", {{"value", true}}}})
                    .ok);
    service.on_exit();
  }
  // The layout is part of the check: two spaces for each level, and no line break after the
  // closing brace.
  EXPECT_EQ(folder.read_store(), "{\n  \"hasPromptedDefault\": {\n    \"value\": true\n  }\n}");
  // The next run reads what the last one left.
  auto next_run = folder.service();
  const auto rid = load_store(next_run);
  EXPECT_EQ(call(next_run, "get", {{"rid", rid}, {"key", "hasPromptedDefault"}}).body,
            R"([{"value":true},true])");
}

// Only the file loses its write permission, not the folder. On Linux, renaming a temporary file
// over it needs write permission on the folder alone, so a save done that way must look at the
// file's own permissions first to refuse.
TEST(JsonStoreService, AReadOnlyFileRefusesTheSaveAndStaysAsItWas) {
  StoreFolder folder;
  folder.write_store(R"({"theme":{"value":"dark"}})");
  std::filesystem::permissions(folder.store_file(), std::filesystem::perms::owner_read |
                                                        std::filesystem::perms::group_read |
                                                        std::filesystem::perms::others_read);
  auto service = folder.service();
  const auto rid = load_store(service);
  ASSERT_TRUE(
      call(service, "set", {{"rid", rid}, {"key", "theme"}, {"value", {{"value", "light"}}}}).ok);

  const CommandReply saved = call(service, "save", {{"rid", rid}});
  EXPECT_FALSE(saved.ok);
  // For a failed command the body holds the error text. Only the file name is looked for, since
  // the folder differs from run to run and the wording may change.
  EXPECT_NE(saved.body.find("store.json"), std::string::npos) << saved.body;
  service.on_exit();  // silent, and also refused
  // Reading the file after both attempts covers the save command and on_exit with one comparison.
  EXPECT_EQ(folder.read_store(), R"({"theme":{"value":"dark"}})");
  // The page goes on with the value it set.
  EXPECT_EQ(call(service, "get", {{"rid", rid}, {"key", "theme"}}).body,
            R"([{"value":"light"},true])");
}

TEST(JsonStoreService, ASaveKeepsTheFilesPermissions) {
  StoreFolder folder;
  folder.write_store("{}");
  // Owner-only access is narrower than what a new file usually gets. A save that put a new file in
  // place of the old one without carrying the mode over would fail the comparison below.
  std::filesystem::permissions(folder.store_file(), std::filesystem::perms::owner_read |
                                                        std::filesystem::perms::owner_write);
  auto service = folder.service();
  const auto rid = load_store(service);
  ASSERT_TRUE(call(service, "save", {{"rid", rid}}).ok);
  EXPECT_EQ(std::filesystem::status(folder.store_file()).permissions(),
            std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
  // No temporary file is left beside it.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.app_folder()),
                          std::filesystem::directory_iterator()),
            1);
}

// A user who keeps the settings elsewhere and links store.json to them keeps
// the link: the save lands in the linked file, not over the link.
TEST(JsonStoreService, ASaveThroughALinkedFileKeepsTheLink) {
  StoreFolder folder;
  const auto kept = folder.data_home() / "dotfiles" / "quillmere.json";
  std::filesystem::create_directories(kept.parent_path());
  // The unnamed stream is destroyed at the end of this statement, which flushes and closes the
  // file before the service reads it.
  std::ofstream(kept, std::ios::binary) << R"({"theme":{"value":"dark"}})";
  std::filesystem::create_directories(folder.app_folder());
  // A relative link target is resolved from the folder that holds the link, not from the working
  // directory. The ".." therefore leads from the app folder up to the data home, and from there
  // into dotfiles.
  std::filesystem::create_symlink("../dotfiles/quillmere.json", folder.store_file());

  auto service = folder.service();
  const auto rid = load_store(service);
  EXPECT_EQ(call(service, "get", {{"rid", rid}, {"key", "theme"}}).body,
            R"([{"value":"dark"},true])");
  ASSERT_TRUE(
      call(service, "set", {{"rid", rid}, {"key", "theme"}, {"value", {{"value", "light"}}}}).ok);
  ASSERT_TRUE(call(service, "save", {{"rid", rid}}).ok);

  // is_symlink looks at the entry itself without following it, so a regular file renamed over the
  // link would fail here even if its content were right.
  EXPECT_TRUE(std::filesystem::is_symlink(folder.store_file()));
  const std::string expected = "{\n  \"theme\": {\n    \"value\": \"light\"\n  }\n}";
  EXPECT_EQ(folder.read_store(), expected);
  // No temporary file is left in either folder.
  for (const auto& dir : {folder.app_folder(), kept.parent_path()}) {
    // Both folders are counted because a temporary file could be made beside the link or beside
    // its target. Each should hold one entry: the link in the first, the real file in the second.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir),
                            std::filesystem::directory_iterator()),
              1)
        << dir;
  }
}

// The list is the same on every platform. Backslashes, drive prefixes, stream names and device
// names must be refused on Linux too, where they would be ordinary file names. The extension is
// compared with its letter case, so "store.JSON" is refused.
TEST(JsonStoreService, RefusesNamesOutsideTheDataFolder) {
  // Only plain "*.json" names directly in the data folder: the store must not
  // write into the web view's data or any other file.
  const char* refused[] = {"",
                           "/tmp/store.json",
                           "../store.json",
                           "a/../../store.json",
                           "..\\store.json",
                           "sub/",
                           ".",
                           "sub/store.json",
                           "sub\\store.json",
                           "webview/store.json",
                           "webview",
                           "EBWebView\\Local State",
                           "store.txt",
                           "store.JSON",
                           ".json",
                           "..json",
                           "C:store.json",
                           "store.json:stream.json",
                           "NUL.json",
                           "com1.json",
                           "a\tb.json"};
  StoreFolder folder;
  auto service = folder.service();
  for (const char* name : refused) {
    SCOPED_TRACE(name);
    const CommandReply answer =
        call(service, "load", {{"path", name}, {"options", nlohmann::json::object()}});
    EXPECT_FALSE(answer.ok);
  }
  // A path of the wrong type has to come back as a failed reply, not as an exception that leaves
  // the handler.
  EXPECT_FALSE(call(service, "load", {{"path", 7}}).ok);
  // This is where "../store.json" and "a/../../store.json" would end up when resolved from the app
  // folder, so it shows that the refused loads created nothing there.
  EXPECT_FALSE(std::filesystem::exists(folder.data_home() / "store.json"));
}

TEST(JsonStoreService, RejectsUnknownResourcesAndMalformedArguments) {
  StoreFolder folder;
  auto service = folder.service();
  const auto rid = load_store(service);
  // Each row has one thing wrong: an id that was not given out, an id sent as text, a missing key,
  // a missing value, a negative id, and a fractional id. The 1.5 is refused because it is no whole
  // number; the last check of this test sends a whole one as a float and expects success.
  const struct {
    const char* command;
    nlohmann::json args;
  } cases[] = {
      {"get", {{"rid", 999}, {"key", "theme"}}},
      {"get", {{"rid", "1"}, {"key", "theme"}}},
      {"get", {{"rid", rid}}},
      {"set", {{"rid", rid}, {"key", "theme"}}},
      {"set", {{"rid", -1}, {"key", "theme"}, {"value", 1}}},
      {"save", {{"rid", 1.5}}},
  };
  for (const auto& c : cases) {
    // The trace prints the command with its arguments, since several rows share a command and its
    // name alone would not tell which one failed.
    SCOPED_TRACE(std::string(c.command) + " " + c.args.dump());
    EXPECT_FALSE(call(service, c.command, c.args).ok);
  }
  // The id is valid here, so the command name is the only reason for this answer.
  EXPECT_EQ(call(service, "clear", {{"rid", rid}}).body, "not handled");
  // A resource id that arrives as a float is still the store.
  EXPECT_TRUE(call(service, "save", {{"rid", rid.get<double>()}}).ok);
}

TEST(JsonStoreService, WithoutADataFolderNothingLoads) {
  // The lookup passed in finds nothing for any name, so the service has no place from which to
  // build the path of a store.
  JsonStoreService nowhere("com.quillmere.app",
                           [](const char*) -> std::optional<std::string> { return std::nullopt; });
  EXPECT_FALSE(call(nowhere, "load", {{"path", "store.json"}}).ok);
}

}  // namespace
}  // namespace quillmere::host
