/*
 * Owns registry handles and writes string values through them, turning each failed status into an
 * Error. create_key yields the key that the set functions then write to, with names and texts
 * converted to wide form first. The open_ flag, cleared by a move or a close, keeps a handle from
 * being closed twice.
 */
#include "commands/registry_key.h"

#include "commands/registry_value.h"

namespace quillmere_lib::commands {

namespace registry = quillmere::platform::registry;

RegistryKey& RegistryKey::operator=(RegistryKey&& other) noexcept {
  if (this != &other) {
    // Closed before the overwrite, or the old handle would leak; the self-test stops a
    // self-assignment from closing the handle it keeps.
    close();
    handle_ = other.handle_;
    open_ = other.open_;
    other.open_ = false;
  }
  return *this;
}

void RegistryKey::close() {
  if (!open_) return;
  open_ = false;
  if (is_predefined_key(handle_)) return;
  registry::close_key(handle_);
}

// Taken by value, so the caller's key is moved in and the parameter's destructor finds it already
// closed.
void close_key(RegistryKey key) { key.close(); }

quillmere::Error registry_error(Status status) {
  return quillmere::Error{registry::status_text(status), static_cast<int>(status)};
}

quillmere::Result<CreatedKey> create_key(const RegistryKey& parent, std::string_view path) {
  const WideText wide_path = to_utf16z(path);
  KeyHandle handle = 0;
  std::uint32_t disposition = 0;
  const Status status =
      registry::create_key(parent.handle(), wide_path.c_str(), registry::kOptionNonVolatile,
                           registry::kKeyAllAccess, &handle, &disposition);
  if (status != registry::kSuccess) return std::unexpected(registry_error(status));
  // Wrapped only after success, so a failed call leaves no handle to close.
  return CreatedKey{RegistryKey(handle), disposition};
}

quillmere::Result<void> set_string_value(const RegistryKey& key, std::string_view name,
                                         std::string_view text) {
  const RegistryValue value = to_reg_sz(text);
  const WideText wide_name = to_utf16z(name);
  const Status status =
      registry::set_value(key.handle(), wide_name.c_str(), value.type, value.bytes.data(),
                          static_cast<std::uint32_t>(value.bytes.size()));
  if (status != registry::kSuccess) return std::unexpected(registry_error(status));
  return {};
}

quillmere::Result<void> set_default_string(const RegistryKey& key, std::string_view text) {
  return set_string_value(key, {}, text);
}

}  // namespace quillmere_lib::commands
