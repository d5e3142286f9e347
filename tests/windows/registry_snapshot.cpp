/*
 * Reads keys under HKEY_CURRENT_USER back into plain values that tests can compare. snapshot opens
 * a key and walks it recursively into one flat map keyed by path, while query fetches a single
 * value; both read data through query_key_value. Keys are opened for reading only and closed again
 * before the functions return.
 */
#include "registry_snapshot.h"

namespace wintest {
namespace {

void walk(HKEY key, const std::wstring& path, Snapshot& out) {
  // Creates the map entry even when the key has no values, so empty keys show up in the snapshot
  // too.
  auto& values = out[path];
  for (DWORD i = 0;; ++i) {
    // A value name can have 16383 characters, plus the terminator. Key names below are limited to
    // 255.
    wchar_t name[16384];
    // Reset on every pass, because the call overwrites it with the length of the name it found.
    DWORD name_length = 16384;
    DWORD type = 0;
    DWORD size = 0;
    if (::RegEnumValueW(key, i, name, &name_length, nullptr, &type, nullptr, &size) !=
        ERROR_SUCCESS) {
      break;
    }
    values[std::wstring(name, name_length)] =
        *query_key_value(key, std::wstring(name, name_length));
  }
  for (DWORD i = 0;; ++i) {
    wchar_t name[256];
    DWORD name_length = 256;
    if (::RegEnumKeyExW(key, i, name, &name_length, nullptr, nullptr, nullptr, nullptr) !=
        ERROR_SUCCESS) {
      break;
    }
    HKEY sub = nullptr;
    if (::RegOpenKeyExW(key, name, 0, KEY_READ, &sub) == ERROR_SUCCESS) {
      walk(sub, path + L"\\" + name, out);
      ::RegCloseKey(sub);
    }
  }
}

}  // namespace

std::optional<Value> query_key_value(HKEY key, const std::wstring& name) {
  DWORD type = 0;
  DWORD size = 0;
  // With no buffer the call only reports type and size, which sets the size of the second read.
  if (::RegQueryValueExW(key, name.c_str(), nullptr, &type, nullptr, &size) != ERROR_SUCCESS) {
    return std::nullopt;
  }
  Value value{type, std::vector<BYTE>(size)};
  if (::RegQueryValueExW(key, name.c_str(), nullptr, &type, size ? value.bytes.data() : nullptr,
                         &size) != ERROR_SUCCESS) {
    return std::nullopt;
  }
  // The second read reports the size actually stored, which may be smaller than the first.
  value.bytes.resize(size);
  return value;
}

Snapshot snapshot(const std::wstring& path) {
  Snapshot out;
  HKEY key = nullptr;
  if (::RegOpenKeyExW(HKEY_CURRENT_USER, path.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS) {
    return out;
  }
  walk(key, path, out);
  ::RegCloseKey(key);
  return out;
}

std::optional<Value> query(const std::wstring& path, const std::wstring& name) {
  HKEY key = nullptr;
  if (::RegOpenKeyExW(HKEY_CURRENT_USER, path.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS) {
    return std::nullopt;
  }
  auto value = query_key_value(key, name);
  ::RegCloseKey(key);
  return value;
}

bool key_exists(const std::wstring& path) {
  HKEY key = nullptr;
  if (::RegOpenKeyExW(HKEY_CURRENT_USER, path.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS) {
    return false;
  }
  ::RegCloseKey(key);
  return true;
}

Value sz(const std::wstring& text) {
  Value value{REG_SZ, {}};
  // Splits each character low byte first, as REG_SZ is stored: "a" gives 61 00.
  for (wchar_t c : text) {
    value.bytes.push_back(static_cast<BYTE>(c & 0xFF));
    value.bytes.push_back(static_cast<BYTE>(c >> 8));
  }
  value.bytes.push_back(0);
  value.bytes.push_back(0);
  return value;
}

}  // namespace wintest
