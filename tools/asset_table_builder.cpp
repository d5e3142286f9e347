#include "tools/asset_table_builder.h"

#include <algorithm>
#include <fstream>
#include <future>
#include <map>
#include <sstream>
#include <stdexcept>

#include <brotli/encode.h>

namespace quillmere::tools {
namespace {

std::string read_whole(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + file.string());
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return std::move(bytes).str();
}

std::string compress(const std::string& bytes, int quality) {
  std::string out(BrotliEncoderMaxCompressedSize(bytes.size()) + 16, '\0');
  std::size_t size = out.size();
  if (!BrotliEncoderCompress(quality, BROTLI_DEFAULT_WINDOW, BROTLI_MODE_GENERIC, bytes.size(),
                             reinterpret_cast<const std::uint8_t*>(bytes.data()), &size,
                             reinterpret_cast<std::uint8_t*>(out.data()))) {
    throw std::runtime_error("brotli compression failed");
  }
  out.resize(size);
  return out;
}

std::string request_key(const std::filesystem::path& relative) {
  std::string key;
  for (const auto& segment : relative) key += "/" + segment.generic_string();
  return key;
}

// Octal escapes of three digits cannot run into the next character.
std::string cxx_string_literal(const std::string& text) {
  std::string out = "\"";
  for (unsigned char c : text) {
    if (c >= 0x20 && c < 0x7f && c != '"' && c != '\\' && c != '?') {
      out.push_back(static_cast<char>(c));
    } else {
      const char digits[] = {'\\', static_cast<char>('0' + (c >> 6)),
                             static_cast<char>('0' + ((c >> 3) & 7)),
                             static_cast<char>('0' + (c & 7)), '\0'};
      out += digits;
    }
  }
  return out + "\"";
}

}  // namespace

std::optional<BuiltAssetTable> build_asset_table(const std::filesystem::path& folder, int quality) {
  std::error_code error;
  if (!std::filesystem::is_directory(folder, error)) return std::nullopt;

  std::map<std::string, std::string> contents_by_key;  // sorted by key bytes
  for (const auto& item : std::filesystem::recursive_directory_iterator(folder)) {
    if (!item.is_regular_file()) continue;
    contents_by_key.emplace(request_key(item.path().lexically_relative(folder)),
                            read_whole(item.path()));
  }

  // Identical bytes compress to one stream that their keys share.
  std::map<std::string, std::size_t> unique_index;
  std::vector<const std::string*> unique_contents;
  for (const auto& [key, bytes] : contents_by_key) {
    if (unique_index.emplace(bytes, unique_contents.size()).second) {
      unique_contents.push_back(&bytes);
    }
  }
  std::vector<std::future<std::string>> streams;
  streams.reserve(unique_contents.size());
  for (const auto* bytes : unique_contents) {
    streams.push_back(std::async(std::launch::async, compress, std::cref(*bytes), quality));
  }

  BuiltAssetTable table;
  std::vector<std::pair<std::uint64_t, std::uint64_t>> placed;
  for (auto& stream : streams) {
    const std::string value = stream.get();
    placed.emplace_back(table.blob.size(), value.size());
    table.blob += value;
  }
  for (const auto& [key, bytes] : contents_by_key) {
    const auto [offset, size] = placed[unique_index.at(bytes)];
    table.entries.push_back({key, offset, size});
  }
  return table;
}

std::string index_source(const BuiltAssetTable& table) {
  std::string out =
      "// Written by the asset table generator; do not edit.\n"
      "#include \"host/embedded_assets.h\"\n\n"
      "extern \"C\" const unsigned char quillmere_asset_blob[];\n"
      "extern \"C\" const unsigned char quillmere_asset_blob_end[];\n\n"
      "namespace quillmere::host {\n"
      "namespace {\n"
      "constexpr EmbeddedAsset kEntries[] = {\n";
  for (const auto& entry : table.entries) {
    out += "    {" + cxx_string_literal(entry.key) + ", " + std::to_string(entry.offset) + "u, " +
           std::to_string(entry.size) + "u},\n";
  }
  if (table.entries.empty()) out += "    {\"\", 0u, 0u},\n";  // no zero-length arrays
  out += "};\n}  // namespace\n\n";
  out += "std::span<const EmbeddedAsset> embedded_asset_index() {\n  return {kEntries, " +
         std::to_string(table.entries.size()) + "u};\n}\n\n";
  out +=
      "std::span<const unsigned char> embedded_asset_blob() {\n"
      "  return {quillmere_asset_blob, static_cast<std::size_t>(quillmere_asset_blob_end - "
      "quillmere_asset_blob)};\n}\n\n"
      "}  // namespace quillmere::host\n";
  return out;
}

std::string blob_assembly(const std::filesystem::path& blob_file) {
  std::string path = blob_file.string();
  std::string quoted;
  for (char c : path) {
    if (c == '"' || c == '\\') quoted.push_back('\\');
    quoted.push_back(c);
  }
  return "/* Written by the asset table generator; do not edit. */\n"
         "    .section .rodata.quillmere_assets,\"a\",@progbits\n"
         "    .balign 16\n"
         "    .globl quillmere_asset_blob\n"
         "    .type quillmere_asset_blob, @object\n"
         "quillmere_asset_blob:\n"
         "    .incbin \"" +
         quoted +
         "\"\n"
         "    .globl quillmere_asset_blob_end\n"
         "quillmere_asset_blob_end:\n"
         "    .byte 0\n"
         "    .section .note.GNU-stack,\"\",@progbits\n";
}

}  // namespace quillmere::tools
