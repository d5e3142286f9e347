// Build step: asset_table_generator <page build folder> <output folder>.
// Writes asset_blob.bin, asset_blob.S and asset_index.cpp.
#include <cstdio>
#include <fstream>
#include <string>

#include "tools/asset_table_builder.h"

namespace {

// Replaces an existing file. A failed open marks the stream as failed, so the write does nothing
// and the result is false.
bool write_file(const std::filesystem::path& file, const std::string& bytes) {
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out << bytes;
  return static_cast<bool>(out);
}

}  // namespace

// Returns 2 for wrong usage and 1 when reading, compressing or writing throws or reports failure.
int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: asset_table_generator <page folder> <output folder>\n");
    return 2;
  }
  const std::filesystem::path page_folder = argv[1];
  const std::filesystem::path out_folder = argv[2];
  try {
    auto table = quillmere::tools::build_asset_table(page_folder);
    if (!table) {
      std::fprintf(stderr, "asset table: no folder %s, writing an empty table\n", argv[1]);
      // The three files are still written, so the index and blob symbols exist without a page.
      table.emplace();
    }
    std::filesystem::create_directories(out_folder);
    // This path goes into the .incbin line, where a relative one would depend on the assembler's
    // working directory.
    const auto blob_file = std::filesystem::absolute(out_folder / "asset_blob.bin");
    if (!write_file(blob_file, table->blob) ||
        !write_file(out_folder / "asset_blob.S", quillmere::tools::blob_assembly(blob_file)) ||
        !write_file(out_folder / "asset_index.cpp", quillmere::tools::index_source(*table))) {
      std::fprintf(stderr, "asset table: cannot write into %s\n", argv[2]);
      return 1;
    }
    // Identical files count separately here but share one stream, so two copies add their
    // compressed bytes once.
    std::printf("asset table: %zu files, %zu compressed bytes\n", table->entries.size(),
                table->blob.size());
  } catch (const std::exception& error) {
    std::fprintf(stderr, "asset table: %s\n", error.what());
    return 1;
  }
  return 0;
}
