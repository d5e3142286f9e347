#pragma once
// Turns the page's build output into the asset table: one Brotli stream per
// file, byte-identical files stored once, keys sorted for exact lookup.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace quillmere::tools {

struct AssetTableEntry {
  std::string key;  // "/" + path relative to the folder, "/" separated
  std::uint64_t offset = 0;
  std::uint64_t size = 0;
};

struct BuiltAssetTable {
  std::vector<AssetTableEntry> entries;  // sorted by key (byte order)
  std::string blob;                      // every distinct stream, back to back
};

// Nothing when the folder does not exist; an empty table for an empty folder.
std::optional<BuiltAssetTable> build_asset_table(const std::filesystem::path& folder,
                                                 int quality = 11);

// The C++ index that the executable compiles (entries and blob symbols).
std::string index_source(const BuiltAssetTable& table);

// The assembler file that pulls the blob file in as one object.
std::string blob_assembly(const std::filesystem::path& blob_file);

}  // namespace quillmere::tools
