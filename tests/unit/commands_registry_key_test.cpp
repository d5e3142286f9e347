/*
 * Creates, writes and closes registry keys against a registry sandbox and reads the outcome from
 * hive(), a map from key path to named values. Keys made by create_key() are owned objects that
 * are moved into close_key(). A call filter sits in between: it is shown operations with their key
 * paths, and the status it returns lets a call go on or refuses it. A test that counts or refuses
 * calls must install its filter before the calls it cares about.
 */
#include <gtest/gtest.h>

#include "commands/registry_key.h"
#include "commands/registry_value.h"
#include "support/registry_sandbox.h"
#include "support/result_outcome.h"

namespace {

using namespace quillmere_lib::commands;
using quillmere_test::outcome;
using registry_sandbox::sz;
namespace registry = quillmere::platform::registry;

// The boundary is 0xFFFFFFFF80000000, compared as unsigned 64-bit: that value counts as
// predefined, and 0xFFFFFFFF7FFFFFFF, one lower, does not. Cutting the handle down to 32 bits
// would make 0x80000001 look like HKEY_CURRENT_USER.
TEST(RegistryKeyPredefined, OneUnsignedComparisonDecides) {
  const std::pair<std::uint64_t, bool> cases[] = {
      {0xFFFFFFFF80000000ull, true},  // HKEY_CLASSES_ROOT
      {0xFFFFFFFF80000001ull, true},  // HKEY_CURRENT_USER
      {0xFFFFFFFF80000007ull, true},  // HKEY_CURRENT_USER_LOCAL_SETTINGS
      {0xFFFFFFFF80000050ull, true},  // HKEY_PERFORMANCE_TEXT
      {0xFFFFFFFFFFFFFFFFull, true},
      {0xFFFFFFFF7FFFFFFFull, false},
      {0x0000000080000001ull, false},  // not sign-extended: an ordinary handle
      {0x1000ull, false},
      {0, false},
  };
  for (const auto& [handle, predefined] : cases) {
    EXPECT_EQ(is_predefined_key(handle), predefined) << std::hex << handle;
  }
}

class RegistryKeyTest : public registry_sandbox::RegistrySandbox {
 protected:
  // The filter captures this, so it must not be called once the fixture is gone.
  void record_calls() {
    registry::set_registry_call_filter([this](const registry::RegistryCall& call) {
      if (call.operation == registry::RegistryOperation::kCloseKey)
        closed_.push_back(call.key_path);
      // refused_ is read at the time of the call and starts empty, so a test that leaves it alone
      // can still create its named keys.
      if (call.operation == registry::RegistryOperation::kCreateKey && call.key_path == refused_) {
        return registry::kAccessDenied;
      }
      return registry::kSuccess;
    });
  }
  // Paths in the order of closing with repeats kept, so a double close shows as a second entry.
  std::vector<std::string> closed_;
  std::string refused_;
};

TEST_F(RegistryKeyTest, CreateMakesMissingLevelsThenOpensTheExistingKey) {
  const auto hkcu = RegistryKey::current_user();
  auto first = create_key(hkcu, "Software\\A\\B\\C");
  ASSERT_TRUE(first);
  EXPECT_EQ(first->disposition, registry::kCreatedNewKey);
  auto again = create_key(hkcu, "software\\a\\b\\c");  // names ignore letter case
  ASSERT_TRUE(again);
  EXPECT_EQ(again->disposition, registry::kOpenedExistingKey);
  // The new variable already hides the member function in its own initialiser, hence this->.
  const auto hive = this->hive();
  for (const char* key : {"Software", "Software\\A", "Software\\A\\B", "Software\\A\\B\\C"}) {
    EXPECT_TRUE(hive.count(key)) << key;
  }
}

TEST_F(RegistryKeyTest, ARefusedCreateGivesItsStatusAndNoKey) {
  refused_ = "Software\\Denied";
  record_calls();
  auto created = create_key(RegistryKey::current_user(), "Software\\Denied");
  ASSERT_FALSE(created);
  EXPECT_EQ(created.error().os_code, 5);
  EXPECT_EQ(created.error().text, "Access is denied. (os error 5)");
  EXPECT_FALSE(hive().count("Software\\Denied"));
  // A refused create hands out no handle, so there is nothing to close.
  EXPECT_TRUE(closed_.empty());
}

TEST_F(RegistryKeyTest, DefaultStringAndEmptyNamedStringAreTheSameValue) {
  auto created = create_key(RegistryKey::current_user(), "Software\\K");
  ASSERT_TRUE(created);
  const auto& key = created->key;
  ASSERT_EQ(outcome(set_default_string(key, "first")), "ok");
  EXPECT_EQ(hive()["Software\\K"][""], std::make_pair(1u, sz("first")));
  ASSERT_EQ(outcome(set_string_value(key, "", "second")), "ok");
  ASSERT_EQ(outcome(set_string_value(key, "Named", "third")), "ok");
  const auto values = hive()["Software\\K"];
  // Three writes leave two values, because the write to "" replaced the default one.
  EXPECT_EQ(values.size(), 2u);
  EXPECT_EQ(values.at(""), std::make_pair(1u, sz("second")));
  EXPECT_EQ(values.at("Named"), std::make_pair(1u, sz("third")));
}

TEST_F(RegistryKeyTest, OwnedKeysCloseOnceAndRootsNever) {
  record_calls();
  {
    auto created = create_key(RegistryKey::current_user(), "Software\\Owned");
    ASSERT_TRUE(created);
    // Each move must leave its source without a handle, or the destructors at the end of the block
    // would close the key again.
    RegistryKey moved = std::move(created->key);
    RegistryKey target = std::move(moved);
    close_key(std::move(target));
    EXPECT_EQ(closed_, std::vector<std::string>{"Software\\Owned"});
    // `created`, `moved` and `target` go out of scope here and close nothing more.
  }
  { RegistryKey root(registry::kCurrentUser); }
  { RegistryKey other_root(0xFFFFFFFF80000002ull); }  // HKEY_LOCAL_MACHINE
  close_key(RegistryKey::current_user());
  EXPECT_EQ(closed_, std::vector<std::string>{"Software\\Owned"});
}

TEST_F(RegistryKeyTest, AFailedCloseLeavesNoTrace) {
  // Only closing is refused, so the create below still succeeds.
  registry::set_registry_call_filter([](const registry::RegistryCall& call) {
    return call.operation == registry::RegistryOperation::kCloseKey ? registry::kAccessDenied
                                                                    : registry::kSuccess;
  });
  auto created = create_key(RegistryKey::current_user(), "Software\\Closing");
  ASSERT_TRUE(created);
  close_key(std::move(created->key));
  registry::set_registry_call_filter({});
  EXPECT_TRUE(hive().count("Software\\Closing"));
}

}  // namespace
