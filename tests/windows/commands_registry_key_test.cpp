// The registry layer over the system's registry calls.
#include <windows.h>

#include "commands/registry_key.h"
#include "commands/registry_value.h"
#include "registry_snapshot.h"
#include "test_runner.h"

namespace {

using namespace quillmere_lib::commands;

const std::wstring kTestRoot = L"Software\\QuillmereTests";

TEST_CASE(registry_string_values_land_as_reg_sz_with_their_terminator) {
  auto created = create_key(RegistryKey::current_user(), "Software\\QuillmereTests\\Strings");
  REQUIRE(created);
  const auto& key = created->key;
  CHECK(set_string_value(key, "abc", "abc"));
  CHECK(set_string_value(key, "empty", ""));
  // These four UTF-8 bytes are U+1F600, which lies outside the 16-bit range, so the stored UTF-16
  // must be a surrogate pair.
  CHECK(set_string_value(key, "emoji", "\xF0\x9F\x98\x80"));
  CHECK(set_default_string(key, "first"));
  CHECK(set_string_value(key, "", "second"));  // the same default value

  const auto path = kTestRoot + L"\\Strings";
  // Data is compared byte for byte: three characters in little-endian UTF-16 plus a two-byte
  // terminator make 8 bytes. An empty text still stores its terminator, so its data is 2 bytes and
  // not 0.
  CHECK(wintest::query(path, L"abc") ==
        (wintest::Value{REG_SZ, {0x61, 0, 0x62, 0, 0x63, 0, 0, 0}}));
  CHECK(wintest::query(path, L"empty") == (wintest::Value{REG_SZ, {0, 0}}));
  CHECK(wintest::query(path, L"emoji") == (wintest::Value{REG_SZ, {0x3D, 0xD8, 0x00, 0xDE, 0, 0}}));
  CHECK(wintest::query(path, L"") == wintest::sz(L"second"));
  // Five writes leave four values, because the empty name and set_default_string address the same
  // unnamed value and "second" replaced "first".
  CHECK_EQ(wintest::snapshot(path)[path].size(), 4u);
}

TEST_CASE(registry_create_makes_missing_levels_and_opens_existing_keys_fully) {
  const auto hkcu = RegistryKey::current_user();
  auto first = create_key(hkcu, "Software\\QuillmereTests\\A\\B\\C");
  REQUIRE(first);
  // This holds only if C did not exist beforehand, so keys left over from an earlier run would
  // fail it. The tree is deleted at the end of the owned-keys case.
  CHECK_EQ(first->disposition, DWORD{REG_CREATED_NEW_KEY});
  auto again = create_key(hkcu, "Software\\QuillmereTests\\A\\B\\C");
  REQUIRE(again);
  CHECK_EQ(again->disposition, DWORD{REG_OPENED_EXISTING_KEY});
  // Opened with full access: writing through it works.
  CHECK(set_default_string(again->key, "x"));
  CHECK(wintest::key_exists(kTestRoot + L"\\A\\B"));
}

TEST_CASE(registry_refused_create_gives_its_status_and_no_key) {
  // A volatile key cannot have lasting sub-keys: the system refuses with
  // ERROR_CHILD_MUST_BE_VOLATILE.
  HKEY volatile_key = nullptr;
  REQUIRE(::RegCreateKeyExW(HKEY_CURRENT_USER, L"Software\\QuillmereTests\\Volatile", 0, nullptr,
                            REG_OPTION_VOLATILE, KEY_ALL_ACCESS, nullptr, &volatile_key,
                            nullptr) == ERROR_SUCCESS);
  // parent takes over the handle and closes it when it goes out of scope, so there is no
  // RegCloseKey here.
  RegistryKey parent(reinterpret_cast<ULONG_PTR>(volatile_key));
  auto created = create_key(parent, "Lasting\\Deeper");
  REQUIRE(!created);
  CHECK(created.error().os_code == ERROR_CHILD_MUST_BE_VOLATILE);
  CHECK(!wintest::key_exists(kTestRoot + L"\\Volatile\\Lasting"));
}

TEST_CASE(registry_owned_keys_are_closed_and_roots_are_not) {
  HKEY opened = nullptr;
  REQUIRE(::RegOpenKeyExW(HKEY_CURRENT_USER, L"Software", 0, KEY_READ, &opened) == ERROR_SUCCESS);
  { RegistryKey owned(reinterpret_cast<ULONG_PTR>(opened)); }
  // The handle is gone once its owner is.
  DWORD count = 0;
  // The variable still holds the old handle value. The query follows the release directly, before
  // another open could be given the same value.
  CHECK(::RegQueryInfoKeyW(opened, nullptr, nullptr, nullptr, &count, nullptr, nullptr, nullptr,
                           nullptr, nullptr, nullptr, nullptr) == ERROR_INVALID_HANDLE);
  // HKEY_CURRENT_USER is still usable after its RegistryKey is released.
  { RegistryKey root(reinterpret_cast<ULONG_PTR>(HKEY_CURRENT_USER)); }
  // Closing a predefined root through close_key must also leave it working for the rest of the
  // process.
  close_key(RegistryKey::current_user());
  CHECK(::RegQueryInfoKeyW(HKEY_CURRENT_USER, nullptr, nullptr, nullptr, &count, nullptr, nullptr,
                           nullptr, nullptr, nullptr, nullptr, nullptr) == ERROR_SUCCESS);
  ::RegDeleteTreeW(HKEY_CURRENT_USER, kTestRoot.c_str());
}

}  // namespace
