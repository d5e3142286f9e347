/*
 * Finds a page file by its exact key and unpacks its Brotli stream. The table holds only views of
 * a sorted index and of one blob, so a lookup goes from binary search through a bounds check to
 * decompression. Each lookup returns a fresh string and changes nothing shared.
 */
#include "host/asset_table.h"

#include <algorithm>

#include <brotli/decode.h>

namespace quillmere::host {

AssetTable::AssetTable(std::span<const EmbeddedAsset> index, std::span<const unsigned char> blob)
    : index_(index), blob_(blob) {}

AssetTable AssetTable::embedded() {
  return AssetTable(embedded_asset_index(), embedded_asset_blob());
}

std::optional<std::string> AssetTable::get(std::string_view key) const {
  const auto it = std::lower_bound(
      index_.begin(), index_.end(), key,
      [](const EmbeddedAsset& entry, std::string_view wanted) { return entry.key < wanted; });
  if (it == index_.end() || std::string_view(it->key) != key) return std::nullopt;
  // Written as a subtraction because offset + size could wrap around: in a blob of 100 bytes,
  // offset 90 with size 20 fails as 20 > 10. The first test keeps the subtraction from wrapping.
  if (it->offset > blob_.size() || it->size > blob_.size() - it->offset) return std::nullopt;
  return brotli_decompress(blob_.subspan(it->offset, it->size));
}

std::optional<std::string> brotli_decompress(std::span<const unsigned char> stream) {
  BrotliDecoderState* decoder = BrotliDecoderCreateInstance(nullptr, nullptr, nullptr);
  if (!decoder) return std::nullopt;
  std::string out;
  std::size_t available_in = stream.size();
  const std::uint8_t* next_in = stream.data();
  BrotliDecoderResult result = BROTLI_DECODER_RESULT_NEEDS_MORE_OUTPUT;
  // All input is handed over at once, so a decoder that asks for more has met a truncated stream;
  // the loop ends and the result check refuses it.
  while (result == BROTLI_DECODER_RESULT_NEEDS_MORE_OUTPUT) {
    std::uint8_t chunk[64 * 1024];
    std::size_t available_out = sizeof chunk;
    std::uint8_t* next_out = chunk;
    result = BrotliDecoderDecompressStream(decoder, &available_in, &next_in, &available_out,
                                           &next_out, nullptr);
    out.append(reinterpret_cast<const char*>(chunk), sizeof chunk - available_out);
  }
  BrotliDecoderDestroyInstance(decoder);
  if (result != BROTLI_DECODER_RESULT_SUCCESS || available_in != 0) return std::nullopt;
  return out;
}

}  // namespace quillmere::host
