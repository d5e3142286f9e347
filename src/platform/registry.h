#pragma once
// The current user's registry: keys, string and empty values, deletion of a
// key tree, each call answering a Win32 status code (0 = success). On Windows
// these are the system's registry functions; on Linux a per-user store of our
// own in the user's data folder keeps the same contract and the same codes.
#include <cstdint>
#include <string>
#include <vector>

namespace quillmere::platform::registry {

// An HKEY's value, pointer-sized; predefined roots are sign-extended.
using KeyHandle = std::uint64_t;
// A Win32 error code: 0 is success.
using Status = std::uint32_t;

inline constexpr KeyHandle kClassesRoot = 0xFFFFFFFF80000000ull;
inline constexpr KeyHandle kCurrentUser = 0xFFFFFFFF80000001ull;

inline constexpr Status kSuccess = 0;
inline constexpr Status kFileNotFound = 2;
inline constexpr Status kAccessDenied = 5;
inline constexpr Status kInvalidHandle = 6;
inline constexpr Status kInvalidParameter = 87;
inline constexpr Status kMoreData = 234;
inline constexpr Status kRegistryCorrupt = 1015;
inline constexpr Status kCannotWrite = 1013;
inline constexpr Status kKeyDeleted = 1018;

inline constexpr std::uint32_t kRegNone = 0;
inline constexpr std::uint32_t kRegSz = 1;

inline constexpr std::uint32_t kCreatedNewKey = 1;
inline constexpr std::uint32_t kOpenedExistingKey = 2;

inline constexpr std::uint32_t kOptionNonVolatile = 0;
inline constexpr std::uint32_t kKeyAllAccess = 0xF003F;
inline constexpr std::uint32_t kKeyRead = 0x20019;

// Wide texts below are NUL-terminated UTF-16; a path may name several levels
// separated by backslashes.

// RegCreateKeyExW with no class and no security attributes: opens the key or
// creates it with every missing key above it.
Status create_key(KeyHandle parent, const char16_t* sub_key, std::uint32_t options,
                  std::uint32_t sam_desired, KeyHandle* result, std::uint32_t* disposition);

// RegOpenKeyExW: an existing key only (file_not_found otherwise).
Status open_key(KeyHandle parent, const char16_t* sub_key, std::uint32_t sam_desired,
                KeyHandle* result);

// RegSetValueExW: the empty name is the key's default value.
Status set_value(KeyHandle key, const char16_t* name, std::uint32_t type, const std::uint8_t* data,
                 std::uint32_t size);

struct ValueData {
  std::uint32_t type = kRegNone;
  std::vector<std::uint8_t> bytes;
};

// RegQueryValueExW, the whole value at once.
Status query_value(KeyHandle key, const char16_t* name, ValueData* out);

// RegDeleteTreeW: the sub-key with all its sub-keys and values.
Status delete_tree(KeyHandle key, const char16_t* sub_key);

// RegCloseKey.
Status close_key(KeyHandle key);

// The system's message for a registry status followed by " (os error <n>)".
std::string status_text(Status status);

// Names the application whose data folder keeps the Linux stand-in's store
// (app_data_folder.h); set once at start-up, before the first call. The
// system's registry on Windows needs no place and ignores it.
void set_app_identifier(std::string app_identifier);

}  // namespace quillmere::platform::registry
