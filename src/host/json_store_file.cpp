#include "host/json_store_file.h"

#include <fstream>
#include <iterator>
#include <utility>

#include "host/json_store_text.h"
#include "platform/file_replace.h"

namespace quillmere::host {
namespace {

nlohmann::json read_store(const std::filesystem::path& path) {
  std::ifstream file(path, std::ios::binary);
  if (!file) return nlohmann::json::object();
  const std::string text{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
  if (file.bad()) return nlohmann::json::object();
  return parse_store_file_text(text);
}

}  // namespace

JsonStoreFile::JsonStoreFile(std::filesystem::path path)
    : path_(std::move(path)), values_(read_store(path_)) {}

std::optional<nlohmann::json> JsonStoreFile::get(const std::string& key) const {
  std::lock_guard lock(mutex_);
  const auto found = values_.find(key);
  if (found == values_.end()) return std::nullopt;
  return *found;
}

void JsonStoreFile::set(const std::string& key, nlohmann::json value) {
  normalize_whole_numbers(value);
  std::lock_guard lock(mutex_);
  values_[key] = std::move(value);
}

Result<void> JsonStoreFile::save() const {
  // The lock covers the write too, so saves land in the order they were made
  // and an older content never replaces a newer one.
  std::lock_guard lock(mutex_);
  return platform::replace_file(path_, store_file_text(values_));
}

}  // namespace quillmere::host
