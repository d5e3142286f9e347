/*
 * Turns a registry tree into JSON text and back, and looks up names in the tree in memory. Loading
 * parses the file and rebuilds the tree level by level; saving walks the tree the same way and
 * hands the whole text to replace_file. A caller loads first, edits the tree through root() and
 * then saves, since edits stay in memory until then. Value bytes travel as hex text beside their
 * numeric type.
 */
#include "platform/linux/registry_store.h"

#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "platform/file_replace.h"

namespace quillmere::platform::registry {
namespace {

using Json = nlohmann::ordered_json;

constexpr std::uint32_t kCannotRead = 1012;

// Folds A to Z only, whatever the locale; bytes of multi-byte UTF-8 characters pass unchanged, so
// "É" and "é" stay different names.
char fold(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

std::string to_hex(const std::vector<std::uint8_t>& bytes) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string out;
  out.reserve(bytes.size() * 2);
  for (auto b : bytes) {
    out.push_back(kDigits[b >> 4]);
    out.push_back(kDigits[b & 0xF]);
  }
  return out;
}

// Accepts just what to_hex writes: an even number of lower-case digits. "4f" gives 4 << 4 | 15 =
// 79, while "4F" or "4f0" fails; empty text gives no bytes.
bool from_hex(const std::string& text, std::vector<std::uint8_t>& out) {
  if (text.size() % 2 != 0) return false;
  auto nibble = [](char c) -> int {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
  };
  out.clear();
  for (std::size_t i = 0; i < text.size(); i += 2) {
    int hi = nibble(text[i]), lo = nibble(text[i + 1]);
    if (hi < 0 || lo < 0) return false;
    out.push_back(static_cast<std::uint8_t>(hi << 4 | lo));
  }
  return true;
}

Json key_to_json(const StoredKey& key) {
  Json values = Json::object();
  for (const auto& v : key.values) {
    values[v.name] = Json{{"type", v.data.type}, {"data", to_hex(v.data.bytes)}};
  }
  Json keys = Json::object();
  for (const auto& k : key.keys) keys[k.name] = key_to_json(k);
  return Json{{"values", std::move(values)}, {"keys", std::move(keys)}};
}

// Appends to `key`, so it must arrive empty. A missing "values" or "keys" member counts as empty,
// but one malformed entry at any depth fails the whole tree, leaving `key` partly filled.
bool key_from_json(const Json& json, StoredKey& key) {
  if (!json.is_object()) return false;
  if (auto it = json.find("values"); it != json.end()) {
    if (!it->is_object()) return false;
    for (const auto& [name, value] : it->items()) {
      StoredValue stored{name, {}};
      if (!value.is_object() || !value.contains("type") || !value["type"].is_number_unsigned() ||
          !value.contains("data") || !value["data"].is_string() ||
          !from_hex(value["data"].get<std::string>(), stored.data.bytes)) {
        return false;
      }
      stored.data.type = value["type"].get<std::uint32_t>();
      key.values.push_back(std::move(stored));
    }
  }
  if (auto it = json.find("keys"); it != json.end()) {
    if (!it->is_object()) return false;
    for (const auto& [name, child] : it->items()) {
      StoredKey sub{name, {}, {}};
      if (!key_from_json(child, sub)) return false;
      key.keys.push_back(std::move(sub));
    }
  }
  return true;
}

}  // namespace

bool same_registry_name(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (fold(a[i]) != fold(b[i])) return false;
  }
  return true;
}

// The pointer leads into the `keys` vector: adding or removing a sub-key there can invalidate it.
StoredKey* StoredKey::find_key(std::string_view key_name) {
  for (auto& k : keys) {
    if (same_registry_name(k.name, key_name)) return &k;
  }
  return nullptr;
}

StoredValue* StoredKey::find_value(std::string_view value_name) {
  for (auto& v : values) {
    if (same_registry_name(v.name, value_name)) return &v;
  }
  return nullptr;
}

bool StoredKey::remove_key(std::string_view key_name) {
  for (auto it = keys.begin(); it != keys.end(); ++it) {
    if (same_registry_name(it->name, key_name)) {
      keys.erase(it);
      return true;
    }
  }
  return false;
}

Status RegistryStore::load() {
  root_ = StoredKey{};
  if (file_.empty()) return kCannotRead;
  std::error_code ec;
  // exists() also answers false when the check itself fails; `ec` tells that apart from a file
  // that is merely absent.
  if (!std::filesystem::exists(file_, ec)) return ec ? kCannotRead : kSuccess;
  std::ifstream in(file_, std::ios::binary);
  if (!in) return kCannotRead;
  std::stringstream text;
  text << in.rdbuf();
  if (in.bad()) return kCannotRead;
  Json json = Json::parse(text.str(), nullptr, /*allow_exceptions=*/false);
  // A damaged file is kept as it is, for the user to look at, rather than
  // being overwritten with an empty hive.
  if (json.is_discarded() || !key_from_json(json, root_)) {
    // Drops the entries read before the malformed one.
    root_ = StoredKey{};
    return kRegistryCorrupt;
  }
  return kSuccess;
}

Status RegistryStore::save() const {
  if (file_.empty()) return kCannotWrite;
  return replace_file(file_, key_to_json(root_).dump(1, '\t')) ? kSuccess : kCannotWrite;
}

}  // namespace quillmere::platform::registry
