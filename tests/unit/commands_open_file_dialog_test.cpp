// open_file_dialog over a stand-in dialog service: what is asked for, and
// what each outcome answers.
#include <gtest/gtest.h>

#include "commands/open_file_dialog.h"
#include "host/json_text.h"
#include "support/fake_app.h"
#include "support/temp_folder.h"

namespace {

using quillmere_lib::commands::open_file_dialog;
using quillmere_test::FakeApp;
using quillmere_test::FakeDialogs;
using quillmere_test::TempFolder;
namespace json = quillmere::host::json;

// The expected answer as text, so path has to come before content. Quoting and escaping are left
// to json::string, which lets the cases below hold raw bytes.
std::string opened(const std::string& path, const std::string& content) {
  return "{\"path\":" + json::string(path) + ",\"content\":" + json::string(content) + "}";
}

TEST(OpenFileDialog, AsksForOneMarkdownFilter) {
  FakeApp app;
  app.fake_dialogs().answer = std::nullopt;
  open_file_dialog(app);
  // A fatal check, because the next line reads the first request and would run past the end of an
  // empty list.
  ASSERT_EQ(app.fake_dialogs().requests.size(), 1u);
  const auto& filters = app.fake_dialogs().requests[0];
  ASSERT_EQ(filters.size(), 1u);
  EXPECT_EQ(filters[0].name, "Markdown");
  EXPECT_EQ(filters[0].extensions, (std::vector<std::string>{"md", "mdx", "markdown"}));
}

TEST(OpenFileDialog, Outcomes) {
  TempFolder folder;
  const auto doc = folder.write("doc.md", "\xEF\xBB\xBF# Doc\r\n");
  const auto empty = folder.write("empty.md", "");
  const auto latin1 = folder.write("latin1.md", "caf\xE9");
  const auto no_suffix = folder.write("notes.txt", "txt");
  // There, under its raw name: the answer names the replaced text, which is
  // no file, so nothing may be read.
  const std::string bad_name = folder.write("caf\xE9.md", "read by the raw name");
  const struct {
    const char* what;
    // kAnswer calls back with the picked path or with nothing; kDrop lets the request go without a
    // call, and the command must then answer null instead of waiting forever.
    FakeDialogs::Behaviour behaviour;
    std::optional<std::string> picked;
    std::string answer;
  } cases[] = {
      {"cancelled", FakeDialogs::Behaviour::kAnswer, std::nullopt, "null"},
      {"request dropped uncalled", FakeDialogs::Behaviour::kDrop, std::nullopt, "null"},
      {"a document", FakeDialogs::Behaviour::kAnswer, doc, opened(doc, "\xEF\xBB\xBF# Doc\r\n")},
      {"an empty file", FakeDialogs::Behaviour::kAnswer, empty, opened(empty, "")},
      {"not UTF-8", FakeDialogs::Behaviour::kAnswer, latin1, opened(latin1, "")},
      {"gone by now", FakeDialogs::Behaviour::kAnswer, folder.file("gone.md"),
       opened(folder.file("gone.md"), "")},
      {"no suffix check", FakeDialogs::Behaviour::kAnswer, no_suffix, opened(no_suffix, "txt")},
      {"path not UTF-8", FakeDialogs::Behaviour::kAnswer, bad_name,
       opened(folder.file("caf\xEF\xBF\xBD.md"), "")},
  };
  // A file that cannot be used is not an error here: the Latin-1 file and the vanished one both
  // answer ok with their path and empty content, just as the empty file does. In the last case the
  // byte E9 becomes EF BF BD, the replacement character, in the answered path, and the content
  // stays empty although the raw name exists.
  for (const auto& c : cases) {
    FakeApp app;
    app.fake_dialogs().behaviour = c.behaviour;
    app.fake_dialogs().answer = c.picked;
    const auto reply = open_file_dialog(app);
    EXPECT_TRUE(reply.ok) << c.what;
    EXPECT_EQ(reply.body, c.answer) << c.what;
  }
}

}  // namespace
