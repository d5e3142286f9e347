// The runtime asset table: a stream that is damaged reads as absent.
#include <gtest/gtest.h>

#include "support/assets_fixture.h"

namespace {

using quillmere::test::AssetTempFolder;
using quillmere::test::LoadedAssetTable;
using quillmere::test::random_bytes;

// Shortening one index entry is enough to make that file absent, while the entry beside it in the
// same table still loads.
TEST(AssetTable, AStreamThatDoesNotDecompressCountsAsAbsent) {
  AssetTempFolder folder;
  folder.write("index.html", std::string(4000, 'h') + random_bytes(100, 3));
  folder.write("app.js", random_bytes(2000, 4));
  auto built = quillmere::tools::build_asset_table(folder.path(), 5);
  ASSERT_TRUE(built);
  LoadedAssetTable loaded(std::move(*built));
  for (auto& entry : loaded.index) {
    // Only the recorded size changes, and the blob stays as built. Random bytes hardly compress,
    // so the stream for 2000 of them is far longer than the 10 bytes taken off.
    if (std::string_view(entry.key) == "/app.js") entry.size -= 10;  // truncated stream
  }
  EXPECT_FALSE(loaded.table().get("/app.js"));
  EXPECT_TRUE(loaded.table().get("/index.html"));
}

TEST(AssetTable, BrotliDecompressRefusesGarbageAndTrailingBytes) {
  const std::string garbage = "this is not brotli at all";
  EXPECT_FALSE(quillmere::host::brotli_decompress(
      {reinterpret_cast<const unsigned char*>(garbage.data()), garbage.size()}));

  AssetTempFolder folder;
  folder.write("a.txt", "hello hello hello");
  auto built = quillmere::tools::build_asset_table(folder.path(), 5);
  ASSERT_TRUE(built);
  // What was built from a.txt stays whole at the front, so a decoder that stopped at the end of
  // the stream would accept this text.
  std::string stream = built->blob + "extra";
  EXPECT_FALSE(quillmere::host::brotli_decompress(
      {reinterpret_cast<const unsigned char*>(stream.data()), stream.size()}));
}

}  // namespace
