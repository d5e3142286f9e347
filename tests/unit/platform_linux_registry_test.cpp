/*
 * Runs the registry calls against a store that is kept as a file, and checks the outcome from two
 * sides: through the calls themselves and by reading the stored keys back with hive(). The
 * fixture's helpers create keys and set text values, and the tests build their trees from these.
 * Handles matter throughout, since a key can be reached by a fresh handle, outlive its handle or
 * be deleted while a handle to it is still open. The last test needs no store and checks only the
 * wording of status codes.
 */
#include <gtest/gtest.h>

#include <fstream>

#include "commands/registry_value.h"
#include "platform/registry.h"
#include "support/registry_sandbox.h"

namespace {

namespace registry = quillmere::platform::registry;
using quillmere_lib::commands::to_utf16z;
using registry_sandbox::sz;

class RegistryStoreTest : public registry_sandbox::RegistrySandbox {
 protected:
  // A failed call is recorded but does not stop the test; the handle returned is then whatever the
  // call left, starting from 0. The path may name several levels below the parent, separated by
  // backslashes.
  registry::KeyHandle create(registry::KeyHandle parent, const char* path) {
    registry::KeyHandle key = 0;
    std::uint32_t disposition = 0;
    EXPECT_EQ(registry::create_key(parent, to_utf16z(path).c_str(), 0, registry::kKeyAllAccess,
                                   &key, &disposition),
              0u)
        << path;
    return key;
  }
  void set(registry::KeyHandle key, const char* name, const char* text) {
    // The length passed below is the size of this encoded buffer, not the number of characters in
    // the text.
    const auto data = sz(text);
    EXPECT_EQ(registry::set_value(key, to_utf16z(name).c_str(), registry::kRegSz, data.data(),
                                  static_cast<std::uint32_t>(data.size())),
              0u);
  }
};

TEST_F(RegistryStoreTest, KeysAndValuesPersistInTheUsersDataFolder) {
  auto key = create(registry::kCurrentUser, "Software\\Persist");
  set(key, "Name", "value");
  // A null pointer with length 0 stores a value that has a name and a type but no bytes.
  ASSERT_EQ(registry::set_value(key, to_utf16z("Empty").c_str(), registry::kRegNone, nullptr, 0),
            0u);
  registry::close_key(key);

  ASSERT_TRUE(std::filesystem::exists(store_file()));
  // The local copy has the same name as the method, hence this->. It is not const because the
  // lookups with [] need a map they may add to.
  auto hive = this->hive();
  EXPECT_EQ(hive["Software\\Persist"]["Name"], std::make_pair(1u, sz("value")));
  EXPECT_EQ(hive["Software\\Persist"]["Empty"], std::make_pair(0u, std::vector<std::uint8_t>{}));

  // Read back through the calls, by a fresh handle.
  registry::KeyHandle reopened = 0;
  // Both the key and the value are asked for in other letter case than they were written in, and
  // must still be found.
  ASSERT_EQ(registry::open_key(registry::kCurrentUser, to_utf16z("software\\PERSIST").c_str(),
                               registry::kKeyRead, &reopened),
            0u);
  registry::ValueData data;
  ASSERT_EQ(registry::query_value(reopened, to_utf16z("name").c_str(), &data), 0u);
  EXPECT_EQ(data.bytes, sz("value"));
  EXPECT_EQ(registry::query_value(reopened, to_utf16z("Missing").c_str(), &data),
            registry::kFileNotFound);
  registry::close_key(reopened);
  // Nothing but the store and its lock is left in the folder: no temporary copy.
  for (const auto& entry : std::filesystem::directory_iterator(store_file().parent_path())) {
    EXPECT_TRUE(entry.path() == store_file() || entry.path().extension() == ".lock")
        << entry.path();
  }
}

TEST_F(RegistryStoreTest, DeleteTreeRemovesTheKeyWholeAndLeavesItsSiblings) {
  auto parent = create(registry::kCurrentUser, "Software\\Tree");
  // Keeps a handle to the deepest key, three levels below the parent, for the write after the
  // deletion.
  auto doomed = create(parent, "Doomed\\Deep\\Deeper");
  set(doomed, "", "x");
  set(create(parent, "Doomed"), "v", "y");
  set(create(parent, "Kept"), "v", "z");
  ASSERT_EQ(registry::delete_tree(parent, to_utf16z("doomed").c_str()), 0u);
  const auto hive = this->hive();
  EXPECT_FALSE(hive.count("Software\\Tree\\Doomed"));
  EXPECT_FALSE(hive.count("Software\\Tree\\Doomed\\Deep\\Deeper"));
  EXPECT_TRUE(hive.count("Software\\Tree\\Kept"));
  // Deleting the same key again reports that it is not found, so a repeated call is not a silent
  // success.
  EXPECT_EQ(registry::delete_tree(parent, to_utf16z("Doomed").c_str()), registry::kFileNotFound);
  // A handle into the deleted tree now meets a deleted key.
  const auto data = sz("w");
  // The handle itself is still known, so the answer is kKeyDeleted and not kInvalidHandle, and the
  // write does not bring the key back.
  EXPECT_EQ(registry::set_value(doomed, to_utf16z("").c_str(), registry::kRegSz, data.data(),
                                static_cast<std::uint32_t>(data.size())),
            registry::kKeyDeleted);
}

TEST_F(RegistryStoreTest, CallsOnUnknownHandlesAndMissingKeysAnswerWin32Codes) {
  registry::KeyHandle key = 0;
  EXPECT_EQ(registry::open_key(registry::kCurrentUser, to_utf16z("Software\\Nope").c_str(),
                               registry::kKeyRead, &key),
            registry::kFileNotFound);
  // 0x4242 was not handed out by any call in this test. The predefined root, by contrast, can be
  // closed without an error.
  EXPECT_EQ(registry::close_key(0x4242), registry::kInvalidHandle);
  EXPECT_EQ(registry::close_key(registry::kCurrentUser), registry::kSuccess);
  std::uint32_t disposition = 0;
  EXPECT_EQ(registry::create_key(0x4242, to_utf16z("X").c_str(), 0, registry::kKeyAllAccess, &key,
                                 &disposition),
            registry::kInvalidHandle);
}

TEST_F(RegistryStoreTest, ADamagedStoreIsReportedAndNotOverwritten) {
  // An output stream does not create missing folders, so the store's folder has to exist before
  // the broken text is written.
  std::filesystem::create_directories(store_file().parent_path());
  { std::ofstream(store_file()) << "{\"keys\": {\"Software\": "; }
  registry::KeyHandle key = 0;
  std::uint32_t disposition = 0;
  // Creating a key would normally write the store. Here the JSON breaks off in the middle, so the
  // call must fail before it writes anything.
  EXPECT_EQ(registry::create_key(registry::kCurrentUser, to_utf16z("Software\\New").c_str(), 0,
                                 registry::kKeyAllAccess, &key, &disposition),
            registry::kRegistryCorrupt);
  std::ifstream in(store_file());
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // The text must be the same to the last character, so whatever the damaged file still holds is
  // kept.
  EXPECT_EQ(text, "{\"keys\": {\"Software\": ");
}

TEST(RegistryStatusText, StatusesReadAsOnWindows) {
  EXPECT_EQ(registry::status_text(5), "Access is denied. (os error 5)");
  EXPECT_EQ(registry::status_text(2), "The system cannot find the file specified. (os error 2)");
  // A status without a text of its own still gives a readable line that contains its number.
  EXPECT_EQ(registry::status_text(99999), "OS Error 99999 (FormatMessageW() returned error 317)");
}

}  // namespace
