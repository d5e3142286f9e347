#pragma once
// One settings store: a JSON object held in memory and written whole to its
// file. Safe to use from any thread; each operation holds the store's lock.
#include <filesystem>
#include <mutex>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "platform/result.h"

namespace quillmere::host {

class JsonStoreFile {
 public:
  // Reads `path` whole, once. A missing or unreadable file, or one that does
  // not hold a JSON object, gives an empty store: settings must never stop
  // the program from starting.
  explicit JsonStoreFile(std::filesystem::path path);

  const std::filesystem::path& path() const { return path_; }

  // The key's value, or nothing when the key is absent.
  std::optional<nlohmann::json> get(const std::string& key) const;
  // Replaces the key's value in memory only.
  void set(const std::string& key, nlohmann::json value);
  // Writes every key (also those this program never sets) to the file.
  Result<void> save() const;

 private:
  std::filesystem::path path_;
  mutable std::mutex mutex_;
  nlohmann::json values_;
};

}  // namespace quillmere::host
