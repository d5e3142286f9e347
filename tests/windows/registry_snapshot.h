#pragma once
// Reads registry trees back with the system's own calls (RegQueryValueExW
// and the enumeration calls), so the tests see what the registration wrote.
#include <windows.h>

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace wintest {

struct Value {
  DWORD type;
  std::vector<BYTE> bytes;
  bool operator==(const Value&) const = default;
};
// Key path (from HKEY_CURRENT_USER) -> value name -> value.
using Snapshot = std::map<std::wstring, std::map<std::wstring, Value>>;

// The tree at `path` with all its keys and values; empty when it is missing.
Snapshot snapshot(const std::wstring& path);

// One value of an open key, read with RegQueryValueExW, or nothing.
std::optional<Value> query_key_value(HKEY key, const std::wstring& name);

// One value read with RegQueryValueExW, or nothing.
std::optional<Value> query(const std::wstring& path, const std::wstring& name);

bool key_exists(const std::wstring& path);

// REG_SZ data of a text, terminator included.
Value sz(const std::wstring& text);

}  // namespace wintest
