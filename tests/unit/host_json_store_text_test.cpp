// The settings file as the user finds it on disk: what is read, and exactly
// what is written.
#include <gtest/gtest.h>

#include "support/store_folder.h"

namespace quillmere::host {
namespace {

using testing::call;
using testing::load_store;
using testing::StoreFolder;

// A file as an earlier run (or the user) left it: a key this program never
// writes, non-ASCII text, a Windows path and a nested empty object and array.
constexpr const char* kStoredFile =
    R"({"recentFiles":{"value":["C:\\Users\\Zoë\\notes\\überblick.md","/home/ana/a \"quoted\".md"]},"theme":{"value":"dark"},"windowLayout":{"value":{"panes":[],"extra":{}}},"fontSize":{"value":18}})";

TEST(JsonStoreFileFormat, KeepsUnknownKeysAndWritesThePrettyLayout) {
  StoreFolder folder;
  folder.write_store(kStoredFile);
  auto service = folder.service();
  const auto rid = load_store(service);
  ASSERT_TRUE(rid.is_number());

  const CommandReply theme = call(service, "get", {{"rid", rid}, {"key", "theme"}});
  ASSERT_TRUE(theme.ok) << theme.body;
  EXPECT_EQ(theme.body, R"([{"value":"dark"},true])");
  const CommandReply recent = call(service, "get", {{"rid", rid}, {"key", "recentFiles"}});
  EXPECT_EQ(
      recent.body,
      R"([{"value":["C:\\Users\\Zoë\\notes\\überblick.md","/home/ana/a \"quoted\".md"]},true])");

  // A float that is a whole number (as a bridge may deliver 16) stays 16.
  ASSERT_TRUE(
      call(service, "set", {{"rid", rid}, {"key", "fontSize"}, {"value", {{"value", 16.0}}}}).ok);
  ASSERT_TRUE(
      call(service, "set", {{"rid", rid}, {"key", "zoom"}, {"value", {{"value", 11.5}}}}).ok);
  const CommandReply saved = call(service, "save", {{"rid", rid}});
  ASSERT_TRUE(saved.ok) << saved.body;
  EXPECT_EQ(saved.body, "null");

  // The top-level order is whatever the writer uses; this writer sorts.
  EXPECT_EQ(folder.read_store(), R"({
  "fontSize": {
    "value": 16
  },
  "recentFiles": {
    "value": [
      "C:\\Users\\Zoë\\notes\\überblick.md",
      "/home/ana/a \"quoted\".md"
    ]
  },
  "theme": {
    "value": "dark"
  },
  "windowLayout": {
    "value": {
      "extra": {},
      "panes": []
    }
  },
  "zoom": {
    "value": 11.5
  }
})");
}

TEST(JsonStoreFileFormat, EscapesOnlyWhatJsonRequires) {
  StoreFolder folder;
  auto service = folder.service();
  const auto rid = load_store(service);
  ASSERT_TRUE(call(service, "set",
                   {{"rid", rid}, {"key", "note"}, {"value", "tab\there\x01 \xE2\x9C\x93 /"}})
                  .ok);
  ASSERT_TRUE(call(service, "save", {{"rid", rid}}).ok);
  EXPECT_EQ(folder.read_store(), "{\n  \"note\": \"tab\\there\\u0001 \xE2\x9C\x93 /\"\n}");
}

TEST(JsonStoreFileFormat, AnEmptyStoreIsWrittenAsBraces) {
  StoreFolder folder;
  auto service = folder.service();
  const auto rid = load_store(service);
  ASSERT_TRUE(call(service, "save", {{"rid", rid}}).ok);  // also creates the folders
  EXPECT_EQ(folder.read_store(), "{}");
}

struct UnreadableCase {
  const char* what;
  std::optional<std::string> content;  // nothing: no file at all
};

TEST(JsonStoreFileFormat, AnythingButAnObjectGivesAnEmptyStore) {
  const UnreadableCase cases[] = {
      {"missing file", std::nullopt},
      {"empty file", ""},
      {"not JSON", "theme=dark"},
      {"truncated object", R"({"theme":{"value":"dark"})"},
      {"array", R"([{"theme":"dark"}])"},
      {"string", R"("dark")"},
      {"invalid UTF-8", "{\"theme\":{\"value\":\"d\xFF\"}}"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    StoreFolder folder;
    if (c.content) folder.write_store(*c.content);
    auto service = folder.service();
    const auto rid = load_store(service);
    ASSERT_TRUE(rid.is_number());
    EXPECT_EQ(call(service, "get", {{"rid", rid}, {"key", "theme"}}).body, "[null,false]");
    // The first save replaces the malformed file with a proper object.
    ASSERT_TRUE(
        call(service, "set", {{"rid", rid}, {"key", "theme"}, {"value", {{"value", "light"}}}}).ok);
    ASSERT_TRUE(call(service, "save", {{"rid", rid}}).ok);
    EXPECT_EQ(folder.read_store(), "{\n  \"theme\": {\n    \"value\": \"light\"\n  }\n}");
  }
}

}  // namespace
}  // namespace quillmere::host
