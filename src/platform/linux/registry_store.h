#pragma once
// The Linux stand-in for the current user's registry hive: a tree of keys
// with typed values, kept in one file in the application's data folder. The
// file is replaced whole (replace_file), so a crash leaves either the old or
// the new registry, never half of one.
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "platform/registry.h"

namespace quillmere::platform::registry {

struct StoredValue {
  std::string name;  // as first written; compared without letter case
  ValueData data;
};

struct StoredKey {
  std::string name;  // as first created; compared without letter case
  std::vector<StoredValue> values;
  std::vector<StoredKey> keys;

  StoredKey* find_key(std::string_view key_name);
  StoredValue* find_value(std::string_view value_name);
  // Removes the direct sub-key of that name; false when there is none.
  bool remove_key(std::string_view key_name);
};

// The hive of the current user, held in memory for one operation.
class RegistryStore {
 public:
  explicit RegistryStore(std::filesystem::path file) : file_(std::move(file)) {}

  // Reads the file; a missing file is an empty hive. Nonzero on failure.
  Status load();
  // Replaces the file with the hive.
  Status save() const;

  StoredKey& root() { return root_; }
  const std::filesystem::path& file() const { return file_; }

 private:
  std::filesystem::path file_;
  StoredKey root_;
};

// Letter-case-blind comparison of key and value names (ASCII letters).
bool same_registry_name(std::string_view a, std::string_view b);

}  // namespace quillmere::platform::registry
