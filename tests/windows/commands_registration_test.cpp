// The registration on a fresh Wine prefix. The cases run in this order and
// build on each other: first the clean profile, then repeated runs.
#include <windows.h>

#include "commands/registration.h"
#include "config/product.h"
#include "platform/os_error.h"
#include "registry_snapshot.h"
#include "test_runner.h"

namespace {

using quillmere_lib::commands::register_file_associations;
using wintest::snapshot;
using wintest::Snapshot;
using wintest::sz;

// Runs register_file_associations on the current user's registry and compares the keys it owns,
// read by registration_state(), with the expected ones from key_table(). The cases share that
// registry: the first needs it empty, the second starts from the first one's result, and later
// ones plant keys of another program with plant() beforehand. The last case starts a copy of this
// executable as a child, because the registered texts contain the path of the program that
// registers.
const std::wstring kProgid = L"Software\\Classes\\Quillmere.Markdown";
const std::wstring kCapabilitiesRoot = L"Software\\Quillmere";
const std::wstring kExtensions[] = {L".md", L".mdx", L".markdown"};
std::wstring ext_key(const std::wstring& e) { return L"Software\\Classes\\" + e; }
std::wstring choice(const std::wstring& e) {
  return L"Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\FileExts\\" + e +
         L"\\UserChoice";
}

// The expected texts are built from the running program's own path. The returned length leaves out
// the terminator, so the string holds the path alone.
std::wstring executable() {
  wchar_t path[MAX_PATH * 4];
  const DWORD length = ::GetModuleFileNameW(nullptr, path, MAX_PATH * 4);
  return std::wstring(path, length);
}

// Everything the registration owns, read back.
Snapshot registration_state() {
  Snapshot all = snapshot(kProgid);
  // merge keeps an entry that is already there, which loses nothing here because the snapshots
  // cover separate key trees.
  for (const auto& e : kExtensions) all.merge(snapshot(ext_key(e)));
  all.merge(snapshot(kCapabilitiesRoot));
  // Other programs list themselves under this key too, so only the one value is taken and theirs
  // cannot upset the comparison.
  if (auto value = wintest::query(L"Software\\RegisteredApplications", L"Quillmere")) {
    all[L"Software\\RegisteredApplications"][L"Quillmere"] = *value;
  }
  return all;
}

Snapshot key_table() {
  const wintest::Value prog_id_value = sz(L"Quillmere.Markdown");
  Snapshot table;
  table[kProgid] = {{L"", sz(L"Markdown Document")},
                    {L"FriendlyTypeName", sz(L"Markdown Document")}};
  table[kProgid + L"\\DefaultIcon"] = {{L"", sz(executable() + L",0")}};
  // Indexing alone adds a key without values. The comparison is for equality, so these in-between
  // keys have to be listed as well.
  table[kProgid + L"\\shell"];
  table[kProgid + L"\\shell\\open"];
  table[kProgid + L"\\shell\\open\\command"] = {{L"", sz(L"\"" + executable() + L"\" \"%1\"")}};
  for (const auto& e : kExtensions) {
    table[ext_key(e)] = {{L"", prog_id_value}};
    // Here the value's name carries the information; its type is REG_NONE and its data is empty.
    table[ext_key(e) + L"\\OpenWithProgids"] = {{L"Quillmere.Markdown", {REG_NONE, {}}}};
  }
  table[kCapabilitiesRoot];
  table[kCapabilitiesRoot + L"\\Capabilities"] = {
      {L"ApplicationName", sz(L"Quillmere - Markdown Reader")},
      {L"ApplicationDescription", sz(L"A clean, fast Markdown reader for Windows")}};
  table[kCapabilitiesRoot + L"\\Capabilities\\FileAssociations"] = {
      {L".md", prog_id_value}, {L".mdx", prog_id_value}, {L".markdown", prog_id_value}};
  table[L"Software\\RegisteredApplications"] = {
      {L"Quillmere", sz(L"Software\\Quillmere\\Capabilities")}};
  return table;
}

// Creates the key with any missing parents and sets one text value; an empty name sets the key's
// default value.
void plant(const std::wstring& path, const std::wstring& name, const std::wstring& text,
           DWORD options = REG_OPTION_NON_VOLATILE) {
  HKEY key = nullptr;
  if (::RegCreateKeyExW(HKEY_CURRENT_USER, path.c_str(), 0, nullptr, options, KEY_ALL_ACCESS,
                        nullptr, &key, nullptr) != ERROR_SUCCESS) {
    wintest::fail(__FILE__, __LINE__, "cannot plant a key");
    return;
  }
  const auto data = sz(text);
  ::RegSetValueExW(key, name.c_str(), 0, REG_SZ, data.bytes.data(),
                   static_cast<DWORD>(data.bytes.size()));
  ::RegCloseKey(key);
}

TEST_CASE(registration_on_a_fresh_prefix_writes_exactly_the_key_table) {
  // Keys left from an earlier run would make the exact comparison below say nothing about this
  // one.
  REQUIRE(registration_state().empty());
  CHECK(register_file_associations(quillmere::config::kProductName));
  const Snapshot state = registration_state();
  CHECK(state == key_table());
  for (const auto& e : kExtensions) CHECK(!wintest::key_exists(choice(e)));
}

TEST_CASE(registration_twice_leaves_the_same_registry) {
  const Snapshot before = registration_state();
  CHECK(register_file_associations(quillmere::config::kProductName));
  // The first comparison catches a change made by the repeated run, the second a starting state
  // that was already wrong.
  CHECK(registration_state() == before);
  CHECK(registration_state() == key_table());
}

TEST_CASE(registration_keeps_other_programs_and_removes_the_choice_whole) {
  plant(ext_key(L".md") + L"\\OpenWithProgids", L"Other.Reader", L"");
  plant(L"Software\\Classes\\Other.Reader\\shell\\open\\command", L"", L"other.exe \"%1\"");
  // The default value can name just one program, so this one is expected to be overwritten, unlike
  // the named value planted under OpenWithProgids.
  plant(ext_key(L".md"), L"", L"Other.Reader");
  plant(choice(L".md"), L"ProgId", L"Other.Reader");
  // A key with sub-keys cannot be removed by a plain RegDeleteKeyW, so the nested keys show that
  // the whole tree under UserChoice goes.
  plant(choice(L".md") + L"\\Nested\\Deeper", L"Hash", L"abc");
  // A neighbour of UserChoice under the same parent, which shows that the removal does not reach
  // further up.
  plant(L"Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\FileExts\\.md\\OpenWithList",
        L"a", L"other.exe");

  CHECK(register_file_associations(quillmere::config::kProductName));
  CHECK(wintest::query(ext_key(L".md"), L"") == sz(L"Quillmere.Markdown"));
  CHECK(wintest::query(ext_key(L".md") + L"\\OpenWithProgids", L"Other.Reader").has_value());
  CHECK(wintest::query(ext_key(L".md") + L"\\OpenWithProgids", L"Quillmere.Markdown") ==
        (wintest::Value{REG_NONE, {}}));
  CHECK(wintest::key_exists(L"Software\\Classes\\Other.Reader\\shell\\open\\command"));
  CHECK(!wintest::key_exists(choice(L".md")));
  CHECK(wintest::key_exists(
      L"Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\FileExts\\.md\\OpenWithList"));
}

TEST_CASE(registration_failure_while_mdx_is_handled_names_mdx_and_stops) {
  // Start over, then make ".mdx" a volatile key: no lasting sub-key can be
  // made under it, so step one of ".mdx" fails for real.
  ::RegDeleteTreeW(HKEY_CURRENT_USER, kProgid.c_str());
  for (const auto& e : kExtensions) ::RegDeleteTreeW(HKEY_CURRENT_USER, ext_key(e).c_str());
  ::RegDeleteTreeW(HKEY_CURRENT_USER, kCapabilitiesRoot.c_str());
  ::RegDeleteKeyValueW(HKEY_CURRENT_USER, L"Software\\RegisteredApplications", L"Quillmere");
  // The volatile option applies to this key alone, so ".md" and ".markdown" present no obstacle.
  plant(ext_key(L".mdx"), L"", L"Other.Reader", REG_OPTION_VOLATILE);
  plant(choice(L".md"), L"ProgId", L"Other.Reader");
  plant(choice(L".mdx"), L"ProgId", L"Other.Reader");

  const auto answer = register_file_associations(quillmere::config::kProductName);
  // The text has to name both the step and the extension; 1021 is the system's refusal to create a
  // lasting key under a volatile one.
  CHECK_EQ(answer ? std::string("(success)") : answer.error().text,
           "create OpenWithProgids for .mdx: " + quillmere::platform::os_error_text(1021));
  const Snapshot state = registration_state();
  const Snapshot table = key_table();
  for (const auto& key : {kProgid, kProgid + L"\\DefaultIcon", kProgid + L"\\shell\\open\\command",
                          ext_key(L".md"), ext_key(L".md") + L"\\OpenWithProgids"}) {
    // count() comes first because at() would throw on a key that is missing.
    CHECK(state.count(key) && state.at(key) == table.at(key));
  }
  // The ".md" round was complete before the failure, so its choice is gone. The ".mdx" round
  // stopped at its first step, so its choice and its default value are as planted.
  CHECK(!wintest::key_exists(choice(L".md")));
  CHECK(wintest::key_exists(choice(L".mdx")));
  CHECK(wintest::query(ext_key(L".mdx"), L"") == sz(L"Other.Reader"));
  // Nothing that comes after the failed step may have run: neither the third extension nor the
  // capabilities nor the entry in RegisteredApplications.
  CHECK(!wintest::key_exists(ext_key(L".markdown")));
  CHECK(!wintest::key_exists(kCapabilitiesRoot));
  CHECK(!wintest::query(L"Software\\RegisteredApplications", L"Quillmere"));

  // Once the obstacle is gone the next run completes.
  ::RegDeleteTreeW(HKEY_CURRENT_USER, ext_key(L".mdx").c_str());
  ::RegDeleteKeyW(HKEY_CURRENT_USER, ext_key(L".mdx").c_str());
  CHECK(register_file_associations(quillmere::config::kProductName));
  CHECK(registration_state() == key_table());
}

}  // namespace

namespace {

// Run as a child from a copy of this executable: registers from there.
TEST_CASE(registration_from_a_copy_of_the_program) {
  // The same case plays two parts. With the variable set it is the child, which registers and
  // returns here; otherwise each child would start another copy.
  if (::GetEnvironmentVariableW(L"QUILLMERE_REGISTRATION_CHILD", nullptr, 0) != 0) {
    CHECK(register_file_associations(quillmere::config::kProductName));
    return;
  }
  // A folder and a name with spaces. (Wine cannot name a file with an
  // unpaired surrogate; wide_text_test covers that conversion.)
  wchar_t temp[MAX_PATH];
  ::GetTempPathW(MAX_PATH, temp);
  const std::wstring folder = std::wstring(temp) + L"qm with space";
  ::CreateDirectoryW(folder.c_str(), nullptr);
  struct Copy {
    std::wstring name;
    std::string expected_utf8_tail;  // what the path text ends with
  };
  const Copy copies[] = {
      {L"reader copy.exe", "reader copy.exe"},
  };
  for (const auto& copy : copies) {
    const std::wstring path = folder + L"\\" + copy.name;
    if (!::CopyFileW(executable().c_str(), path.c_str(), FALSE)) {
      wintest::fail(__FILE__, __LINE__, "cannot copy the test executable");
      continue;
    }
    ::SetEnvironmentVariableW(L"QUILLMERE_REGISTRATION_CHILD", L"1");
    // The quotes keep the spaces in the path from splitting it. CreateProcessW may write to the
    // command line, so it gets the string's own buffer.
    std::wstring command_line = L"\"" + path + L"\" registration_from_a_copy_of_the_program";
    // The child's own report would muddle this run's closing line.
    SECURITY_ATTRIBUTES inherit{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
    // The child can use this handle only because it is marked inheritable here and CreateProcessW
    // is told to pass handles on.
    HANDLE quiet =
        ::CreateFileW(L"NUL", GENERIC_WRITE, FILE_SHARE_WRITE, &inherit, OPEN_EXISTING, 0, nullptr);
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdOutput = quiet;
    startup.hStdError = quiet;
    PROCESS_INFORMATION child{};
    // The null environment gives the child a copy of this process's own, so the variable has to be
    // set before this call and can be removed right after it.
    const BOOL started = ::CreateProcessW(path.c_str(), command_line.data(), nullptr, nullptr, TRUE,
                                          0, nullptr, nullptr, &startup, &child);
    ::CloseHandle(quiet);
    ::SetEnvironmentVariableW(L"QUILLMERE_REGISTRATION_CHILD", nullptr);
    REQUIRE(started);
    ::WaitForSingleObject(child.hProcess, 60000);
    // Starts at 1 so that a failed query does not look like success. A child still running after
    // the 60 seconds reports STILL_ACTIVE, which is not zero either.
    DWORD exit_code = 1;
    ::GetExitCodeProcess(child.hProcess, &exit_code);
    ::CloseHandle(child.hThread);
    ::CloseHandle(child.hProcess);
    CHECK_EQ(exit_code, DWORD{0});

    // The texts hold the copy's path: quoted in the command, bare in the icon.
    const auto command = wintest::query(kProgid + L"\\shell\\open\\command", L"");
    const auto icon = wintest::query(kProgid + L"\\DefaultIcon", L"");
    REQUIRE(command && icon);
    // Two bytes make one unit, and the last unit is the terminator: a text of three characters has
    // 8 bytes, and 8 / 2 - 1 = 3.
    const std::wstring command_text(reinterpret_cast<const wchar_t*>(command->bytes.data()),
                                    command->bytes.size() / 2 - 1);
    const std::wstring icon_text(reinterpret_cast<const wchar_t*>(icon->bytes.data()),
                                 icon->bytes.size() / 2 - 1);
    const auto utf8 = [](const std::wstring& w) {
      std::string out;
      // The first call only measures and the second fills. With an explicit length no terminator
      // is counted.
      const int n = ::WideCharToMultiByte(CP_UTF8, 0, w.data(), static_cast<int>(w.size()), nullptr,
                                          0, nullptr, nullptr);
      out.resize(n);
      ::WideCharToMultiByte(CP_UTF8, 0, w.data(), static_cast<int>(w.size()), out.data(), n,
                            nullptr, nullptr);
      return out;
    };
    const std::string tail = copy.expected_utf8_tail;
    CHECK(command_text.front() == L'"');
    const std::string command_utf8 = utf8(command_text);
    const std::string icon_utf8 = utf8(icon_text);
    // The name is followed by six characters: quote, space, quote, %, 1, quote. For "reader
    // copy.exe" that makes the last 15 + 6 = 21. The size check comes first because the unsigned
    // subtraction would wrap on a shorter text.
    CHECK(command_utf8.size() > tail.size() + 6 &&
          command_utf8.substr(command_utf8.size() - tail.size() - 6) == tail + "\" \"%1\"");
    CHECK(icon_utf8.size() > tail.size() + 2 &&
          icon_utf8.substr(icon_utf8.size() - tail.size() - 2) == tail + ",0");
    CHECK(icon_utf8.find("qm with space\\") != std::string::npos);
    ::DeleteFileW(path.c_str());
  }
  ::RemoveDirectoryW(folder.c_str());
  // Back to this executable's own registration.
  CHECK(register_file_associations(quillmere::config::kProductName));
  // key_table() uses this executable's path, so equality shows that the copy's path was replaced
  // in both the command and the icon.
  CHECK(registration_state() == key_table());
}

}  // namespace
