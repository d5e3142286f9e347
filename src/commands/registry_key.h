#pragma once
// One open registry key, owned, and the few operations the registration
// needs on it. A failure carries the system's text for the status that the
// registry call returned, and that status, unchanged, as its code.
#include <cstdint>
#include <string_view>

#include "platform/registry.h"
#include "platform/result.h"

namespace quillmere_lib::commands {

using quillmere::platform::registry::KeyHandle;
using quillmere::platform::registry::Status;

// Predefined roots (HKEY_CLASSES_ROOT and up, sign-extended) are never closed.
constexpr bool is_predefined_key(KeyHandle handle) {
  return static_cast<std::uint64_t>(handle) >= 0xFFFFFFFF80000000ull;
}

// Owns one key handle and closes it exactly once; moved, never copied.
class RegistryKey {
 public:
  // Takes over `handle`; a predefined root is held without any call.
  explicit RegistryKey(KeyHandle handle) : handle_(handle), open_(true) {}
  static RegistryKey current_user() {
    return RegistryKey(quillmere::platform::registry::kCurrentUser);
  }

  RegistryKey(RegistryKey&& other) noexcept : handle_(other.handle_), open_(other.open_) {
    other.open_ = false;
  }
  RegistryKey& operator=(RegistryKey&& other) noexcept;
  RegistryKey(const RegistryKey&) = delete;
  RegistryKey& operator=(const RegistryKey&) = delete;
  ~RegistryKey() { close(); }

  KeyHandle handle() const { return handle_; }

 private:
  friend void close_key(RegistryKey key);
  void close();

  KeyHandle handle_;
  bool open_;
};

struct CreatedKey {
  RegistryKey key;
  std::uint32_t disposition;  // created_new_key or opened_existing_key
};

// Opens `path` under `parent` with full access, creating it and every missing
// key above it; the key is non-volatile and its handle not inherited.
quillmere::Result<CreatedKey> create_key(const RegistryKey& parent, std::string_view path);

// The key's default (unnamed) value as REG_SZ.
quillmere::Result<void> set_default_string(const RegistryKey& key, std::string_view text);

// The value `name` as REG_SZ; the empty name is the default value.
quillmere::Result<void> set_string_value(const RegistryKey& key, std::string_view name,
                                         std::string_view text);

// The failure of a registry call that answered `status`.
quillmere::Error registry_error(Status status);

// Closes the key unless it is a predefined root; the close's result is dropped.
void close_key(RegistryKey key);

}  // namespace quillmere_lib::commands
