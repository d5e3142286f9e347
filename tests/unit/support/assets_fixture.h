#pragma once
// A real asset table over a few files: written to a temporary folder, run
// through the build-time generator, and read with the runtime table.
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "host/asset_table.h"
#include "tools/asset_table_builder.h"

namespace quillmere::test {

// `size` bytes that compress badly, the same for the same seed.
inline std::string random_bytes(std::size_t size, unsigned seed) {
  std::mt19937 generator(seed);
  std::string bytes(size, '\0');
  for (auto& byte : bytes) byte = static_cast<char>(generator());
  return bytes;
}

class AssetTempFolder {
 public:
  AssetTempFolder() {
    static int counter = 0;
    path_ = std::filesystem::temp_directory_path() /
            ("quillmere-assets-" + std::to_string(::getpid()) + "-" + std::to_string(counter++));
    std::filesystem::remove_all(path_);
    std::filesystem::create_directories(path_);
  }
  ~AssetTempFolder() { std::filesystem::remove_all(path_); }
  AssetTempFolder(const AssetTempFolder&) = delete;
  AssetTempFolder& operator=(const AssetTempFolder&) = delete;

  void write(const std::string& relative, const std::string& bytes) const {
    const auto file = path_ / relative;
    std::filesystem::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << bytes;
  }
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

// Keeps the generator's output alive for an AssetTable over it.
struct LoadedAssetTable {
  explicit LoadedAssetTable(tools::BuiltAssetTable table) : built(std::move(table)) {
    for (const auto& entry : built.entries) {
      index.push_back({entry.key.c_str(), entry.offset, entry.size});
    }
  }
  LoadedAssetTable(const LoadedAssetTable&) = delete;
  LoadedAssetTable& operator=(const LoadedAssetTable&) = delete;

  host::AssetTable table() const {
    return host::AssetTable(
        index, {reinterpret_cast<const unsigned char*>(built.blob.data()), built.blob.size()});
  }

  tools::BuiltAssetTable built;
  std::vector<host::EmbeddedAsset> index;
};

inline tools::BuiltAssetTable build_table_of(const std::map<std::string, std::string>& files) {
  AssetTempFolder folder;
  for (const auto& [path, bytes] : files) folder.write(path, bytes);
  return *tools::build_asset_table(folder.path(), 5);
}

}  // namespace quillmere::test
