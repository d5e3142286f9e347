// read_file against real files: the text comes back byte for byte, failures
// carry the system's text.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "commands/read_file.h"
#include "support/temp_folder.h"

namespace {

using quillmere_lib::commands::read_file;
using quillmere_test::TempFolder;

TEST(ReadFile, AnswersTheBytesUnchanged) {
  TempFolder folder;
  const struct {
    const char* what;
    std::string bytes;
    std::string json;
  } cases[] = {
      {"empty file", "", R"("")"},
      {"BOM and CR LF kept", "\xEF\xBB\xBF# T\r\n\r\nx\r\n",
       "\"\xEF\xBB\xBF# T\\r\\n\\r\\nx\\r\\n\""},
      {"tabs, quotes, ESC", "a\t\"b\"\x1b", R"("a\t\"b\"\u001b")"},
      {"NUL inside the text", std::string("a\0b", 3), R"("a\u0000b")"},
      {"non-Markdown name is read too", "plain", R"("plain")"},
  };
  int n = 0;
  for (const auto& c : cases) {
    const auto path = folder.write("f" + std::to_string(n++) + ".txt", c.bytes);
    const auto reply = read_file(path);
    EXPECT_TRUE(reply.ok) << c.what << ": " << reply.body;
    EXPECT_EQ(reply.body, c.json) << c.what;
  }
}

TEST(ReadFile, FailureTexts) {
  TempFolder folder;
  const auto latin1 = folder.write("latin1.md", "caf\xE9");
  const auto utf16 = folder.write("utf16.md", std::string("\xFF\xFE#\0 \0", 6));
  const struct {
    const char* what;
    std::string path;
    std::string message;
  } cases[] = {
      {"missing file", folder.file("missing.md"), "No such file or directory (os error 2)"},
      {"missing folder on the way", folder.file("none/a.md"),
       "No such file or directory (os error 2)"},
      {"a folder", folder.path().string(), "Is a directory (os error 21)"},
      {"file used as a folder", latin1 + "/x.md", "Not a directory (os error 20)"},
      {"Latin-1 text", latin1, "stream did not contain valid UTF-8"},
      {"UTF-16 byte-order mark", utf16, "stream did not contain valid UTF-8"},
      {"NUL in the path", std::string("a\0.md", 5), "strings passed to WinAPI cannot contain NULs"},
  };
  for (const auto& c : cases) {
    const auto reply = read_file(c.path);
    EXPECT_FALSE(reply.ok) << c.what;
    EXPECT_EQ(reply.body, c.message) << c.what;
  }
}

TEST(ReadFile, RelativePathAgainstTheCurrentFolder) {
  TempFolder folder;
  folder.write("rel.md", "relative");
  const auto before = std::filesystem::current_path();
  std::filesystem::current_path(folder.path());
  const auto reply = read_file("rel.md");
  std::filesystem::current_path(before);
  EXPECT_EQ(reply.body, "\"relative\"");
}

TEST(ReadFile, FilesThatReportNoSizeAreReadToTheEnd) {
  // /proc files report size 0: the read must grow past the reserved room.
  const auto reply = read_file("/proc/self/status");
  ASSERT_TRUE(reply.ok) << reply.body;
  EXPECT_NE(reply.body.find("Name:"), std::string::npos);
  EXPECT_GT(reply.body.size(), 200u);
}

TEST(ReadFile, LargeFileWhole) {
  TempFolder folder;
  std::string text;
  for (int i = 0; i < 200000; ++i) text += "line " + std::to_string(i) + " \xC3\xA9\n";
  const auto path = folder.write("big.md", text);
  const auto reply = read_file(path);
  ASSERT_TRUE(reply.ok);
  // One backslash-n per line on top of the bytes and the two quotes.
  EXPECT_EQ(reply.body.size(), text.size() + 200000 + 2);
  EXPECT_TRUE(reply.body.ends_with("line 199999 \xC3\xA9\\n\""))
      << reply.body.substr(reply.body.size() - 20);
}

}  // namespace
