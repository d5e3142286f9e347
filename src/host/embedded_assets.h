#pragma once
// The asset table compiled into the executable (written at build time by the
// generator in tools/, linked from the library quillmere_assets).
#include <cstddef>
#include <cstdint>
#include <span>

namespace quillmere::host {

struct EmbeddedAsset {
  const char* key;
  std::uint64_t offset;  // into the blob
  std::uint64_t size;
};

// Sorted by key, byte order.
std::span<const EmbeddedAsset> embedded_asset_index();
// Every compressed stream, back to back.
std::span<const unsigned char> embedded_asset_blob();

}  // namespace quillmere::host
