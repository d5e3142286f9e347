/*
 * Runs the file association registration against a sandboxed registry and checks the hive it
 * leaves, the order in which it closes its keys and the text it answers when a step is refused.
 * The call filter installed by watch() and the SHChangeNotify defined here write to one shared
 * log, so closes and the shell's notice can be compared as a single sequence. That log is emptied
 * before each test, and again between runs where a test registers more than once. Expected hives
 * and close lists are built from the same key path constants that the filters match on.
 */
#include <gtest/gtest.h>

#include "commands/registration.h"
#include "commands/registry_value.h"
#include "platform/program_path.h"
#include "support/registry_sandbox.h"
#include "support/result_outcome.h"

namespace {

namespace registry = quillmere::platform::registry;
using quillmere_lib::commands::register_file_associations;
using quillmere_lib::commands::to_utf16z;
using registry_sandbox::Hive;
using registry_sandbox::sz;
using Op = registry::RegistryOperation;
using quillmere_test::outcome;

// Every call of the registration, and the shell's notice, in order.
std::vector<std::string> event_log;

// As the command does: under the product's name.
quillmere::Result<void> run_registration() {
  return register_file_associations(quillmere::config::kProductName);
}

}  // namespace

// The shell's notice, found by the registration at run time among the
// process's symbols.
extern "C" __attribute__((visibility("default"))) void SHChangeNotify(long event_id, unsigned flags,
                                                                      const void* item1,
                                                                      const void* item2) {
  // The event number is written in decimal, so the expected notice reads "notify 134217728 0
  // null"; a single item pointer that is not null would change the ending to " items".
  event_log.push_back("notify " + std::to_string(event_id) + " " + std::to_string(flags) +
                      (item1 || item2 ? " items" : " null"));
}

namespace {

// Key paths are relative to the current user's root, in the form that both the hive and the call
// filter use.
const std::string kProgid = "Software\\Classes\\Quillmere.Markdown";
const std::string kIcon = kProgid + "\\DefaultIcon";
const std::string kCommand = kProgid + "\\shell\\open\\command";
const std::string kCapabilities = "Software\\Quillmere\\Capabilities";
const std::string kFileAssocs = kCapabilities + "\\FileAssociations";
const std::string kRegistered = "Software\\RegisteredApplications";
std::string ext_key(const std::string& e) { return "Software\\Classes\\" + e; }
std::string open_with(const std::string& e) { return ext_key(e) + "\\OpenWithProgids"; }
// Explorer keeps the user's own choice of program for an extension under this key. The
// registration deletes it together with its subkeys.
std::string choice(const std::string& e) {
  return "Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\FileExts\\" + e + "\\UserChoice";
}

std::string executable() { return *quillmere::platform::program_path(); }

// The complete hive a registration leaves in an empty profile.
Hive expected_hive() {
  using V = std::pair<std::uint32_t, std::vector<std::uint8_t>>;
  // Type 1 is REG_SZ, a string.
  const V prog_id_value{1, sz("Quillmere.Markdown")};
  Hive hive;
  for (const char* path :
       {"Software", "Software\\Classes", "Software\\Classes\\Quillmere.Markdown\\shell",
        "Software\\Classes\\Quillmere.Markdown\\shell\\open", "Software\\Quillmere"}) {
    // Indexing alone adds a key without values. These parents come into being only because deeper
    // keys are created, and they must be listed since the hive is compared as a whole.
    hive[path];
  }
  hive[kProgid] = {{"", {1, sz("Markdown Document")}},
                   {"FriendlyTypeName", {1, sz("Markdown Document")}}};
  // An empty value name is the key's default value. The ",0" picks the first icon in the program
  // file.
  hive[kIcon] = {{"", {1, sz(executable() + ",0")}}};
  // Program and document are quoted separately, so that a path with spaces stays one argument.
  hive[kCommand] = {{"", {1, sz("\"" + executable() + "\" \"%1\"")}}};
  for (std::string e : {".md", ".mdx", ".markdown"}) {
    hive[ext_key(e)] = {{"", prog_id_value}};
    // Here the value's name carries the ProgID; the value itself has type 0 (REG_NONE) and no
    // data.
    hive[open_with(e)] = {{"Quillmere.Markdown", {0, {}}}};
  }
  hive[kCapabilities] = {
      {"ApplicationName", {1, sz("Quillmere - Markdown Reader")}},
      {"ApplicationDescription", {1, sz("A clean, fast Markdown reader for Windows")}}};
  hive[kFileAssocs] = {
      {".md", prog_id_value}, {".mdx", prog_id_value}, {".markdown", prog_id_value}};
  hive[kRegistered] = {{"Quillmere", {1, sz("Software\\Quillmere\\Capabilities")}}};
  return hive;
}

class RegistrationTest : public registry_sandbox::RegistrySandbox {
 protected:
  void SetUp() override {
    RegistrySandbox::SetUp();
    // The log is a global and would otherwise carry entries over from the test before.
    event_log.clear();
  }

  // Records closes and the notice; refuses the calls that `refuse` picks.
  void watch(const std::function<bool(const registry::RegistryCall&)>& refuse) {
    // The predicate is captured by copy because the filter outlives this call. An empty one, as in
    // watch({}), refuses nothing and only records. A refused call returns before the logging, so
    // the log holds only closes that were let through.
    registry::set_registry_call_filter([refuse](const registry::RegistryCall& call) {
      if (refuse && refuse(call)) return registry::kAccessDenied;
      if (call.operation == Op::kCloseKey) event_log.push_back("close " + call.key_path);
      return registry::kSuccess;
    });
  }

  // Puts a string value into the registry, creating the key on the way. The tests plant before
  // they call watch(), so that refusals are aimed at the registration's own calls. A failed ASSERT
  // leaves only this helper, not the calling test.
  void plant(const std::string& path, const std::string& name, const std::string& text) {
    registry::KeyHandle key = 0;
    std::uint32_t disposition = 0;
    ASSERT_EQ(registry::create_key(registry::kCurrentUser, to_utf16z(path).c_str(), 0,
                                   registry::kKeyAllAccess, &key, &disposition),
              0u);
    const auto data = sz(text);
    ASSERT_EQ(registry::set_value(key, to_utf16z(name).c_str(), registry::kRegSz, data.data(),
                                  static_cast<std::uint32_t>(data.size())),
              0u);
    registry::close_key(key);
  }
};

std::vector<std::string> closes(std::initializer_list<std::string> paths) {
  std::vector<std::string> out;
  for (const auto& p : paths) out.push_back("close " + p);
  return out;
}

// Both keys of an extension are closed before the next extension is begun, the extension key
// first, because its OpenWithProgids key was opened earlier.
std::vector<std::string> extension_closes(std::initializer_list<std::string> extensions) {
  std::vector<std::string> out;
  for (const auto& e : extensions) {
    out.push_back("close " + ext_key(e));
    out.push_back("close " + open_with(e));
  }
  return out;
}

std::vector<std::string> operator+(std::vector<std::string> a, const std::vector<std::string>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

TEST_F(RegistrationTest, AnEmptyProfileEndsWithExactlyTheKeyTable) {
  watch({});
  EXPECT_EQ(outcome(run_registration()), "ok");
  EXPECT_EQ(hive(), expected_hive());
  const std::string notify = "notify " + std::to_string(0x08000000) + " 0 null";
  // The notice is sent while six keys are still open; they are closed after it, in the reverse
  // order of their creation.
  EXPECT_EQ(event_log,
            extension_closes({".md", ".mdx", ".markdown"}) + std::vector<std::string>{notify} +
                closes({kRegistered, kFileAssocs, kCapabilities, kCommand, kIcon, kProgid}));
}

TEST_F(RegistrationTest, ASecondRunLeavesTheSameRegistry) {
  ASSERT_EQ(outcome(run_registration()), "ok");
  const Hive first = hive();
  event_log.clear();
  EXPECT_EQ(outcome(run_registration()), "ok");
  EXPECT_EQ(hive(), first);
  // The log was emptied after the first run, so this counts the second run alone: it notifies
  // again even though nothing in the registry changed.
  EXPECT_EQ(std::count_if(event_log.begin(), event_log.end(),
                          [](const std::string& e) { return e.rfind("notify", 0) == 0; }),
            1);
}

TEST_F(RegistrationTest, OtherProgramsEntriesStayAndTheChoiceGoesWhole) {
  plant(ext_key(".md"), "", "Other.Reader");
  plant(open_with(".md"), "Other.Reader", "");
  plant("Software\\Classes\\Other.Reader\\shell\\open\\command", "", "other.exe \"%1\"");
  plant(choice(".md"), "ProgId", "Other.Reader");
  plant(choice(".md") + "\\Nested", "Hash", "abc");
  plant("Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\FileExts\\.md\\OpenWithList", "a",
        "other.exe");

  ASSERT_EQ(outcome(run_registration()), "ok");
  // A local copy, because indexing a map adds missing keys. Whether a key exists is therefore
  // asked with count().
  auto hive = this->hive();
  EXPECT_EQ(hive[ext_key(".md")][""], std::make_pair(1u, sz("Quillmere.Markdown")));
  // The planted Other.Reader and our own entry, side by side.
  EXPECT_EQ(hive[open_with(".md")].size(), 2u);
  EXPECT_TRUE(hive[open_with(".md")].count("Other.Reader"));
  EXPECT_TRUE(hive.count("Software\\Classes\\Other.Reader\\shell\\open\\command"));
  // The choice goes with its nested key, while OpenWithList, its neighbour under the same
  // extension, stays.
  EXPECT_FALSE(hive.count(choice(".md")));
  EXPECT_FALSE(hive.count(choice(".md") + "\\Nested"));
  EXPECT_TRUE(hive.count(
      "Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\FileExts\\.md\\OpenWithList"));
}

TEST_F(RegistrationTest, ARefusedChoiceDeletionIsIgnored) {
  plant(choice(".mdx"), "ProgId", "Other.Reader");
  // Refuses every tree deletion; the registration must still answer ok and leave the planted
  // choice in place.
  watch([](const registry::RegistryCall& c) { return c.operation == Op::kDeleteTree; });
  EXPECT_EQ(outcome(run_registration()), "ok");
  registry::set_registry_call_filter({});
  EXPECT_TRUE(hive().count(choice(".mdx")));
}

// One refused call and its consequences: operation, key_path and value_name select the call,
// answer_step is the text put before the system's error, and closed is the complete log expected
// afterwards. For a key creation value_name plays no part.
struct FailureCase {
  const char* name;
  Op operation;
  std::string key_path;
  std::string value_name;
  std::string answer_step;
  std::vector<std::string> closed;
};

// A refusal (ERROR_ACCESS_DENIED) at each step that can fail.
std::vector<FailureCase> failure_cases() {
  // Once the command key exists, these three stay open to the end, so each later failure closes
  // them last.
  const auto base = closes({kCommand, kIcon, kProgid});
  // A key whose creation is refused was never opened and has no close. For OpenWithMdx the log
  // thus shows the two .md keys, closed when that extension was finished, then nothing for .mdx,
  // then the base. ExtDefaultMdx fails with both .mdx keys open, so they appear as well.
  const auto all_ext = extension_closes({".md", ".mdx", ".markdown"});
  return {
      {"ProgID", Op::kCreateKey, kProgid, "", "create ProgID: ", {}},
      {"ProgIDDefault", Op::kSetValue, kProgid, "", "set ProgID default: ", closes({kProgid})},
      {"FriendlyTypeName", Op::kSetValue, kProgid, "FriendlyTypeName",
       "set FriendlyTypeName: ", closes({kProgid})},
      {"DefaultIcon", Op::kCreateKey, kIcon, "", "create DefaultIcon: ", closes({kProgid})},
      {"Icon", Op::kSetValue, kIcon, "", "set icon: ", closes({kIcon, kProgid})},
      {"CommandKey", Op::kCreateKey, kCommand, "",
       "create command key: ", closes({kIcon, kProgid})},
      {"Command", Op::kSetValue, kCommand, "", "set command: ", base},
      {"OpenWithMdx", Op::kCreateKey, open_with(".mdx"), "",
       "create OpenWithProgids for .mdx: ", extension_closes({".md"}) + base},
      {"OpenWithValueMd", Op::kSetValue, open_with(".md"), "Quillmere.Markdown",
       "set OpenWithProgids for .md: ", closes({open_with(".md")}) + base},
      {"ExtKeyMarkdown", Op::kCreateKey, ext_key(".markdown"), "", "create ext key for .markdown: ",
       extension_closes({".md", ".mdx"}) + closes({open_with(".markdown")}) + base},
      {"ExtDefaultMdx", Op::kSetValue, ext_key(".mdx"), "",
       "set ext default for .mdx: ", extension_closes({".md", ".mdx"}) + base},
      {"Capabilities", Op::kCreateKey, kCapabilities, "", "create Capabilities: ", all_ext + base},
      {"ApplicationName", Op::kSetValue, kCapabilities, "ApplicationName",
       "set ApplicationName: ", all_ext + closes({kCapabilities}) + base},
      {"ApplicationDescription", Op::kSetValue, kCapabilities, "ApplicationDescription",
       "set ApplicationDescription: ", all_ext + closes({kCapabilities}) + base},
      {"FileAssociations", Op::kCreateKey, kFileAssocs, "",
       "create FileAssociations: ", all_ext + closes({kCapabilities}) + base},
      {"FileAssociationMarkdown", Op::kSetValue, kFileAssocs, ".markdown",
       "set FileAssociation for .markdown: ",
       all_ext + closes({kFileAssocs, kCapabilities}) + base},
      {"RegisteredApplicationsKey", Op::kCreateKey, kRegistered, "",
       "create RegisteredApplications: ", all_ext + closes({kFileAssocs, kCapabilities}) + base},
      {"RegisteredApplications", Op::kSetValue, kRegistered, "Quillmere",
       "set RegisteredApplications: ",
       all_ext + closes({kRegistered, kFileAssocs, kCapabilities}) + base},
  };
}

TEST_F(RegistrationTest, ARefusedStepAnswersItsTextClosesItsKeysAndNeverNotifies) {
  for (const auto& c : failure_cases()) {
    SCOPED_TRACE(c.name);
    event_log.clear();
    // The case is captured by reference, which holds because the filter is removed before the loop
    // moves on.
    watch([&c](const registry::RegistryCall& call) {
      return call.operation == c.operation && call.key_path == c.key_path &&
             (c.operation != Op::kSetValue || call.value_name == c.value_name);
    });
    EXPECT_EQ(outcome(run_registration()), c.answer_step + "Access is denied. (os error 5)");
    // The expected list has no notify entry, so equality also proves that the shell was not told.
    EXPECT_EQ(event_log, c.closed);
    registry::set_registry_call_filter({});
    // Keys made before the refusal stay in the store; without removing it, the next case would not
    // start from an empty profile.
    std::filesystem::remove(store_file());
  }
}

TEST_F(RegistrationTest, AFailureWhileMdxIsHandledKeepsWhatCameBefore) {
  plant(choice(".md"), "ProgId", "Other.Reader");
  plant(choice(".mdx"), "ProgId", "Other.Reader");
  watch([](const registry::RegistryCall& call) {
    // Refuses the default value of the .mdx key after its OpenWithProgids entry has been written,
    // which is why that entry is complete below.
    return call.operation == Op::kSetValue && call.key_path == ext_key(".mdx");
  });
  EXPECT_EQ(outcome(run_registration()),
            "set ext default for .mdx: Access is denied. (os error 5)");
  registry::set_registry_call_filter({});
  auto hive = this->hive();
  const Hive full = expected_hive();
  for (const auto& key :
       {kProgid, kIcon, kCommand, ext_key(".md"), open_with(".md"), open_with(".mdx")}) {
    EXPECT_EQ(hive[key], full.at(key)) << key;
  }
  // An extension's choice is deleted only after its default value is set: .md got that far, .mdx
  // did not.
  EXPECT_FALSE(hive.count(choice(".md")));
  EXPECT_TRUE(hive.count(choice(".mdx")));
  EXPECT_TRUE(hive[ext_key(".mdx")].empty());
  // Nothing is rolled back, and nothing after the failed step is begun.
  EXPECT_FALSE(hive.count(open_with(".markdown")));
  EXPECT_FALSE(hive.count(kCapabilities));
  EXPECT_FALSE(hive.count(kRegistered));
}

TEST_F(RegistrationTest, AFailureAtTheLastStepLeavesAllButTheRegisteredValue) {
  watch([](const registry::RegistryCall& call) {
    return call.operation == Op::kSetValue && call.key_path == kRegistered;
  });
  EXPECT_EQ(outcome(run_registration()),
            "set RegisteredApplications: Access is denied. (os error 5)");
  registry::set_registry_call_filter({});
  Hive expected = expected_hive();
  // The key is created before its value is refused, so it is expected to exist without values.
  expected[kRegistered].clear();
  EXPECT_EQ(hive(), expected);
}

TEST_F(RegistrationTest, AnExtensionKeyThatCannotBeMadeFailsOnItsOpenWithKey) {
  watch([](const registry::RegistryCall& call) {
    // Matches the .md key itself and the keys below it. The prefix alone would also catch .mdx, so
    // the path must either end there or go on with a backslash.
    return call.operation == Op::kCreateKey && call.key_path.rfind(ext_key(".md"), 0) == 0 &&
           (call.key_path.size() == ext_key(".md").size() ||
            call.key_path[ext_key(".md").size()] == '\\');
  });
  // The message names OpenWithProgids because that key is created before the extension key itself.
  EXPECT_EQ(outcome(run_registration()),
            "create OpenWithProgids for .md: Access is denied. (os error 5)");
}

}  // namespace
