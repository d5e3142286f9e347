#pragma once
// The page's files by request path, each a Brotli stream; read-only and
// shared by every request.
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "host/embedded_assets.h"

namespace quillmere::host {

class AssetTable {
 public:
  AssetTable() = default;
  // `index` must be sorted by key; both spans must outlive the table.
  AssetTable(std::span<const EmbeddedAsset> index, std::span<const unsigned char> blob);

  // The table compiled into this executable.
  static AssetTable embedded();

  // The file's bytes, decompressed anew, for an exact key match; nothing when
  // the key is absent or its stream does not decompress.
  std::optional<std::string> get(std::string_view key) const;

  std::size_t size() const { return index_.size(); }

 private:
  std::span<const EmbeddedAsset> index_;
  std::span<const unsigned char> blob_;
};

// Decompresses one whole Brotli stream; nothing when it is damaged, truncated
// or followed by stray bytes.
std::optional<std::string> brotli_decompress(std::span<const unsigned char> stream);

}  // namespace quillmere::host
