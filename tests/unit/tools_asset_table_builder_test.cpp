// The build-time generator: identical files share one stream, every file comes
// back byte for byte through the runtime table.
#include <gtest/gtest.h>

#include "support/assets_fixture.h"

namespace {

using quillmere::test::AssetTempFolder;
using quillmere::test::LoadedAssetTable;
using quillmere::test::random_bytes;
using quillmere::tools::BuiltAssetTable;

// Writes small file trees to a temporary folder, runs build_asset_table over them and checks the
// entries and the blob, then reads the bytes back through the runtime table. A key is the file's
// relative path with a slash in front. LoadedAssetTable takes over the built output and has to
// outlive the tables made from it. The last test skips the disk and checks only the generated
// source text.
TEST(AssetTableBuilder, EveryFileRoundTripsUnderItsRequestPath) {
  AssetTempFolder folder;
  const std::map<std::string, std::string> files = {
      {"index.html", "<!doctype html><div id=\"root\"></div>"},
      {"assets/index-3auE6WCu.js", std::string(20000, 'x') + "console.log(1)"},
      {"assets/KaTeX_Main-Regular-abc.woff2", random_bytes(5000, 1)},  // does not shrink
      {"assets/empty.txt", ""},
      {"assets/deep/nested/Name With Space.css", "body{}"},
  };
  for (const auto& [path, bytes] : files) folder.write(path, bytes);

  auto built = quillmere::tools::build_asset_table(folder.path(), 5);
  ASSERT_TRUE(built);
  LoadedAssetTable loaded(std::move(*built));
  ASSERT_EQ(loaded.built.entries.size(), files.size());
  for (const auto& [path, bytes] : files) {
    const auto got = loaded.table().get("/" + path);
    ASSERT_TRUE(got) << path;
    EXPECT_EQ(*got, bytes) << path;
  }
  EXPECT_FALSE(loaded.table().get("/INDEX.html"));  // exact keys only
  EXPECT_FALSE(loaded.table().get("index.html"));
  EXPECT_FALSE(loaded.table().get("/assets"));
}

TEST(AssetTableBuilder, IdenticalFilesShareOneStream) {
  AssetTempFolder folder;
  const std::string chunk = random_bytes(3000, 7) + std::string(3000, 'a');
  folder.write("assets/chunk-A1.js", chunk);
  folder.write("assets/chunk-B2.js", chunk);
  folder.write("assets/other.js", chunk + "!");

  auto built = quillmere::tools::build_asset_table(folder.path(), 5);
  ASSERT_TRUE(built);
  // Offset and size by key; two keys with equal pairs refer to the same stored bytes.
  std::map<std::string, std::pair<std::uint64_t, std::uint64_t>> placed;
  for (const auto& entry : built->entries) placed[entry.key] = {entry.offset, entry.size};
  EXPECT_EQ(placed.at("/assets/chunk-A1.js"), placed.at("/assets/chunk-B2.js"));
  EXPECT_NE(placed.at("/assets/chunk-A1.js"), placed.at("/assets/other.js"));
  // Three files but two streams: the blob is as long as one chunk stream plus the stream of
  // other.js. A second copy of the chunk would make it longer.
  EXPECT_EQ(built->blob.size(),
            placed.at("/assets/chunk-A1.js").second + placed.at("/assets/other.js").second);

  LoadedAssetTable loaded(std::move(*built));
  EXPECT_EQ(loaded.table().get("/assets/chunk-B2.js"), chunk);
  EXPECT_EQ(loaded.table().get("/assets/other.js"), chunk + "!");
}

// An absent folder gives no value and an existing one without files gives a table of zero entries,
// so a caller can tell failure from nothing to pack.
TEST(AssetTableBuilder, MissingFolderGivesNothingAndEmptyFolderAnEmptyTable) {
  AssetTempFolder folder;
  EXPECT_FALSE(quillmere::tools::build_asset_table(folder.path() / "absent"));
  auto built = quillmere::tools::build_asset_table(folder.path());
  ASSERT_TRUE(built);
  EXPECT_TRUE(built->entries.empty());
  EXPECT_TRUE(built->blob.empty());
}

TEST(AssetTableBuilder, KeysAreEscapedInTheGeneratedIndex) {
  BuiltAssetTable table;
  table.entries.push_back({"/a\"b\\c?\xc3\xa9.js", 0, 1});
  const std::string source = quillmere::tools::index_source(table);
  // The quote is 42 in octal, the backslash 134, the question mark 77, and the two bytes of the
  // accented letter 303 and 251. An octal escape ends after three digits, so the "b" behind \042
  // stays a letter; a hexadecimal escape would swallow it.
  EXPECT_NE(source.find(R"("/a\042b\134c\077\303\251.js", 0u, 1u)"), std::string::npos) << source;
}

}  // namespace
