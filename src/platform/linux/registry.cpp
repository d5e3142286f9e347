// The registry calls over the per-user store. Each call loads the hive,
// changes it and saves it again under a lock shared by every process of the
// user, so two running instances never lose each other's writes.
#include "platform/registry.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <map>
#include <mutex>
#include <optional>

#include "platform/app_data_folder.h"
#include "platform/linux/registry_call_filter.h"
#include "platform/linux/registry_store.h"
#include "platform/utf8.h"

namespace quillmere::platform::registry {
namespace {

constexpr Status kBadPathname = 161;

using KeyPath = std::vector<std::string>;

struct OpenKeys {
  std::mutex mutex;
  std::map<KeyHandle, KeyPath> paths;
  KeyHandle next = 0x1000;
  RegistryCallFilter filter;
  std::string app_identifier;  // names the folder of the store
};

OpenKeys& open_keys() {
  static OpenKeys keys;
  return keys;
}

// A NUL-terminated name or path to UTF-8; an unpaired surrogate becomes U+FFFD.
std::string narrow(const char16_t* text) {
  if (!text) return {};
  return utf16_to_utf8_lossy(std::u16string_view(text));
}

// Splits "a\b\c" into its levels; a trailing backslash is allowed, an empty
// level elsewhere is not.
std::optional<KeyPath> split_path(const char16_t* sub_key) {
  KeyPath levels;
  const std::string text = narrow(sub_key);
  if (text.empty()) return levels;
  std::size_t start = 0;
  while (start <= text.size()) {
    std::size_t end = text.find('\\', start);
    if (end == std::string::npos) end = text.size();
    if (end == start) {
      if (end == text.size() && !levels.empty()) break;
      return std::nullopt;
    }
    levels.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  return levels;
}

std::string join(const KeyPath& path) {
  std::string out;
  for (const auto& level : path) {
    if (!out.empty()) out.push_back('\\');
    out += level;
  }
  return out;
}

StoredKey* find(StoredKey& root, const KeyPath& path) {
  StoredKey* key = &root;
  for (const auto& level : path) {
    key = key->find_key(level);
    if (!key) return nullptr;
  }
  return key;
}

// The store's file, looked up anew for every call: in the application's data
// folder, or nowhere (every call then fails) when there is none.
std::filesystem::path store_file(const OpenKeys& keys) {
  if (keys.app_identifier.empty()) return {};
  const auto folder = app_data_folder(keys.app_identifier, process_environment());
  return folder ? *folder / "registry.json" : std::filesystem::path();
}

// Serialises the user's processes over the store file.
class StoreLock {
 public:
  explicit StoreLock(const std::filesystem::path& file) {
    if (file.empty()) return;
    std::error_code ec;
    std::filesystem::create_directories(file.parent_path(), ec);
    auto lock_file = file;
    lock_file += ".lock";
    fd_ = ::open(lock_file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd_ >= 0) ::flock(fd_, LOCK_EX);
  }
  ~StoreLock() {
    if (fd_ >= 0) ::close(fd_);
  }
  StoreLock(const StoreLock&) = delete;
  StoreLock& operator=(const StoreLock&) = delete;

 private:
  int fd_ = -1;
};

// The path of an open handle; only HKEY_CURRENT_USER of the roots exists here.
std::optional<KeyPath> path_of(OpenKeys& keys, KeyHandle handle) {
  if (handle == kCurrentUser) return KeyPath{};
  auto it = keys.paths.find(handle);
  if (it == keys.paths.end()) return std::nullopt;
  return it->second;
}

Status ask_filter(OpenKeys& keys, RegistryOperation operation, const KeyPath& path,
                  std::string value_name = {}) {
  if (!keys.filter) return kSuccess;
  return keys.filter(RegistryCall{operation, join(path), std::move(value_name)});
}

// One call on an open key, past the steps every call starts with.
struct KeyCall {
  OpenKeys& keys;
  const KeyPath& levels;  // the sub-key's levels below the open key
  KeyPath& path;          // the open key's path, then those levels
  const std::string& value_name;
  RegistryStore& store;
  StoredKey* key;  // the open key in the store; null once it has been deleted
};

// The steps every call on an open key but the close takes first, in order: the
// key's path from its handle, the sub-key's levels below it, the filter's
// consent, then the store loaded under the user's file lock. `body` then
// answers the call, with the open-key table still locked. A null `sub_key` or
// `value_name` is the empty text.
template <class Body>
Status on_open_key(KeyHandle handle, const char16_t* sub_key, const char16_t* value_name,
                   RegistryOperation operation, Body body) {
  auto& keys = open_keys();
  std::lock_guard guard(keys.mutex);
  auto base = path_of(keys, handle);
  if (!base) return kInvalidHandle;
  auto levels = split_path(sub_key);
  if (!levels) return kBadPathname;
  KeyPath path = *base;
  path.insert(path.end(), levels->begin(), levels->end());
  const std::string name = narrow(value_name);
  if (Status refused = ask_filter(keys, operation, path, name)) return refused;

  RegistryStore store(store_file(keys));
  StoreLock lock(store.file());
  if (Status status = store.load()) return status;
  KeyCall call{keys, *levels, path, name, store, find(store.root(), *base)};
  return body(call);
}

Status open_or_create(KeyHandle parent, const char16_t* sub_key, bool create, KeyHandle* result,
                      std::uint32_t* disposition) {
  if (!result) return kInvalidParameter;
  const auto operation = create ? RegistryOperation::kCreateKey : RegistryOperation::kOpenKey;
  return on_open_key(parent, sub_key, nullptr, operation, [&](KeyCall& call) {
    StoredKey* key = call.key;
    if (!key) return kKeyDeleted;
    bool created = false;
    for (const auto& level : call.levels) {
      StoredKey* next = key->find_key(level);
      if (!next) {
        if (!create) return kFileNotFound;
        key->keys.push_back(StoredKey{level, {}, {}});
        next = &key->keys.back();
        created = true;
      }
      key = next;
    }
    if (created) {
      if (Status status = call.store.save()) return status;
    }
    *result = call.keys.next;
    call.keys.next += 8;
    call.keys.paths.emplace(*result, std::move(call.path));
    if (disposition) *disposition = created ? kCreatedNewKey : kOpenedExistingKey;
    return kSuccess;
  });
}

}  // namespace

void set_app_identifier(std::string app_identifier) {
  auto& keys = open_keys();
  std::lock_guard guard(keys.mutex);
  keys.app_identifier = std::move(app_identifier);
}

void set_registry_call_filter(RegistryCallFilter filter) {
  auto& keys = open_keys();
  std::lock_guard guard(keys.mutex);
  keys.filter = std::move(filter);
}

Status create_key(KeyHandle parent, const char16_t* sub_key, std::uint32_t /*options*/,
                  std::uint32_t /*sam_desired*/, KeyHandle* result, std::uint32_t* disposition) {
  return open_or_create(parent, sub_key, true, result, disposition);
}

Status open_key(KeyHandle parent, const char16_t* sub_key, std::uint32_t /*sam_desired*/,
                KeyHandle* result) {
  return open_or_create(parent, sub_key, false, result, nullptr);
}

Status set_value(KeyHandle key, const char16_t* name, std::uint32_t type, const std::uint8_t* data,
                 std::uint32_t size) {
  if (size > 0 && !data) return kInvalidParameter;
  return on_open_key(key, nullptr, name, RegistryOperation::kSetValue, [&](KeyCall& call) {
    if (!call.key) return kKeyDeleted;
    ValueData value{type, std::vector<std::uint8_t>(data, data + size)};
    if (StoredValue* existing = call.key->find_value(call.value_name)) {
      existing->data = std::move(value);
    } else {
      call.key->values.push_back(StoredValue{call.value_name, std::move(value)});
    }
    return call.store.save();
  });
}

Status query_value(KeyHandle key, const char16_t* name, ValueData* out) {
  if (!out) return kInvalidParameter;
  return on_open_key(key, nullptr, name, RegistryOperation::kQueryValue, [&](KeyCall& call) {
    if (!call.key) return kKeyDeleted;
    StoredValue* value = call.key->find_value(call.value_name);
    if (!value) return kFileNotFound;
    *out = value->data;
    return kSuccess;
  });
}

Status delete_tree(KeyHandle key, const char16_t* sub_key) {
  return on_open_key(key, sub_key, nullptr, RegistryOperation::kDeleteTree, [](KeyCall& call) {
    if (call.levels.empty()) {
      // No sub-key: the key itself stays, emptied of its values and sub-keys.
      if (!call.key) return kKeyDeleted;
      call.key->values.clear();
      call.key->keys.clear();
      return call.store.save();
    }
    // A sub-key under a key that is gone has no parent, like any other missing one.
    StoredKey* parent =
        call.key ? find(*call.key, KeyPath(call.levels.begin(), call.levels.end() - 1)) : nullptr;
    if (!parent || !parent->remove_key(call.levels.back())) return kFileNotFound;
    return call.store.save();
  });
}

Status close_key(KeyHandle key) {
  if (key >= kClassesRoot) return kSuccess;
  auto& keys = open_keys();
  std::lock_guard guard(keys.mutex);
  auto it = keys.paths.find(key);
  if (it == keys.paths.end()) return kInvalidHandle;
  KeyPath path = std::move(it->second);
  keys.paths.erase(it);
  return ask_filter(keys, RegistryOperation::kCloseKey, path);
}

}  // namespace quillmere::platform::registry
