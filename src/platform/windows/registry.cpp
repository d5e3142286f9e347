// The registry layer is the system's own registry here: each call passes its
// arguments straight through and answers the status unchanged.
#include "platform/registry.h"

#include <windows.h>

#include "platform/os_error.h"

namespace quillmere::platform::registry {
namespace {

// ULONG_PTR is as wide as a pointer, so this undoes the cast by which create_key and open_key
// store an HKEY in a KeyHandle.
HKEY key_of(KeyHandle handle) { return reinterpret_cast<HKEY>(static_cast<ULONG_PTR>(handle)); }
// Both types are 16 bits wide on Windows, so the text is viewed in place, not copied.
const wchar_t* wide(const char16_t* text) { return reinterpret_cast<const wchar_t*>(text); }

}  // namespace

Status create_key(KeyHandle parent, const char16_t* sub_key, std::uint32_t options,
                  std::uint32_t sam_desired, KeyHandle* result, std::uint32_t* disposition) {
  HKEY created = nullptr;
  DWORD created_disposition = 0;
  const LONG status = ::RegCreateKeyExW(key_of(parent), wide(sub_key), 0, nullptr, options,
                                        sam_desired, nullptr, &created, &created_disposition);
  // The out parameters are written on success only; after a failure the caller's variables keep
  // what they held.
  if (status == ERROR_SUCCESS) {
    *result = reinterpret_cast<ULONG_PTR>(created);
    // A caller that does not care whether the key was created or already there passes null.
    if (disposition) *disposition = created_disposition;
  }
  return static_cast<Status>(status);
}

Status open_key(KeyHandle parent, const char16_t* sub_key, std::uint32_t sam_desired,
                KeyHandle* result) {
  HKEY opened = nullptr;
  const LONG status = ::RegOpenKeyExW(key_of(parent), wide(sub_key), 0, sam_desired, &opened);
  if (status == ERROR_SUCCESS) *result = reinterpret_cast<ULONG_PTR>(opened);
  return static_cast<Status>(status);
}

Status set_value(KeyHandle key, const char16_t* name, std::uint32_t type, const std::uint8_t* data,
                 std::uint32_t size) {
  return static_cast<Status>(::RegSetValueExW(key_of(key), wide(name), 0, type, data, size));
}

// Asks for the size first, then reads into a buffer of that size. On failure the bytes may already
// be resized while the type is left unset.
Status query_value(KeyHandle key, const char16_t* name, ValueData* out) {
  DWORD type = 0;
  DWORD size = 0;
  LONG status = ::RegQueryValueExW(key_of(key), wide(name), nullptr, &type, nullptr, &size);
  // The value can grow between the two calls. Measured at 10 bytes and grown to 24, the read
  // answers ERROR_MORE_DATA with size 24, and the next round reads with 24.
  while (status == ERROR_SUCCESS || status == ERROR_MORE_DATA) {
    out->bytes.resize(size);
    status = ::RegQueryValueExW(key_of(key), wide(name), nullptr, &type,
                                size ? out->bytes.data() : nullptr, &size);
    if (status == ERROR_SUCCESS) {
      // A value that shrank since it was measured fills less than the buffer; the rest is cut off.
      out->bytes.resize(size);
      out->type = type;
      // Success also satisfies the loop condition, so only this ends a finished read.
      break;
    }
  }
  return static_cast<Status>(status);
}

Status delete_tree(KeyHandle key, const char16_t* sub_key) {
  return static_cast<Status>(::RegDeleteTreeW(key_of(key), wide(sub_key)));
}

Status close_key(KeyHandle key) { return static_cast<Status>(::RegCloseKey(key_of(key))); }

std::string status_text(Status status) { return os_error_text(static_cast<int>(status)); }

// Nothing in this layer uses the identifier, so it is dropped.
void set_app_identifier(std::string /*app_identifier*/) {}

}  // namespace quillmere::platform::registry
