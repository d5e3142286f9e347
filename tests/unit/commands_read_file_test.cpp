// read_file against real files: the text comes back byte for byte, failures
// carry the system's text.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <vector>

#include "commands/read_file.h"
#include "host/user_paths.h"
#include "platform/read_file.h"
#include "platform/read_file_errors.h"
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
    EXPECT_EQ(reply.json_value(), c.json) << c.what;
    // Found valid UTF-8 by the read, which the bridge then does not check again.
    EXPECT_TRUE(reply.is_text && reply.text_is_utf8) << c.what;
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

// Without the type check a FIFO blocks the worker for good and /dev/zero
// fills the memory; both must fail at once, unread.
TEST(ReadFile, OnlyRegularFilesAreRead) {
  TempFolder folder;
  const auto fifo = folder.file("pipe.md");
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  const auto zero = folder.file("zero.md");
  std::filesystem::create_symlink("/dev/zero", zero);
  const auto sub = folder.file("folder.md");
  std::filesystem::create_directory(sub);
  const struct {
    const char* what;
    std::string path;
    std::string message;
  } cases[] = {
      {"a FIFO", fifo, "Not a regular file"},
      {"a link to /dev/zero", zero, "Not a regular file"},
      {"a character device", "/dev/null", "Not a regular file"},
      {"a folder named like a document", sub, "Is a directory (os error 21)"},
  };
  for (const auto& c : cases) {
    const auto reply = read_file(c.path);
    EXPECT_FALSE(reply.ok) << c.what;
    EXPECT_EQ(reply.body, c.message) << c.what;
  }
}

TEST(ReadFile, DocumentsOverTheLimitAreRefusedUnread) {
  using quillmere::platform::kMaxDocumentBytes;
  TempFolder folder;
  // Sparse: the sizes cost no disk space.
  const auto at_limit = folder.write("limit.md", "");
  std::filesystem::resize_file(at_limit, kMaxDocumentBytes);
  const auto over = folder.write("over.md", "");
  std::filesystem::resize_file(over, kMaxDocumentBytes + 1);

  const auto reply = read_file(over);
  EXPECT_FALSE(reply.ok);
  EXPECT_EQ(reply.body, "File is too large: 67108865 bytes; the limit is 67108864 bytes (64 MiB)");
  const auto whole = quillmere::platform::read_whole_file(at_limit);
  ASSERT_TRUE(whole) << whole.error().text;
  EXPECT_EQ(whole->size(), kMaxDocumentBytes);
}

// A document's link to a share must not make the system connect to it; a
// path the user gave is read whatever its form. On Linux "//x" names "/x",
// so the granted form reads the real file.
TEST(ReadFile, NetworkPathsOnlyWhenTheUserGaveThem) {
  TempFolder folder;
  const auto local = folder.write("doc.md", "shared");
  const std::string refused =
      "Network paths are opened only when picked, dropped or given on the command line";
  for (const std::string& path :
       std::vector<std::string>{"//host/share/a.md", "\\\\host\\share\\a.md",
                                "\\\\?\\UNC\\host\\share\\a.md", "/\\host/a.md", "/" + local}) {
    const auto reply = read_file(path);
    EXPECT_FALSE(reply.ok) << path;
    EXPECT_EQ(reply.body, refused) << path;
  }
  quillmere::host::grant_user_path("/" + local);
  const auto granted = read_file("/" + local);
  EXPECT_TRUE(granted.ok) << granted.body;
  EXPECT_EQ(granted.json_value(), "\"shared\"");
  EXPECT_TRUE(read_file(local).ok) << "a local path needs no grant";
}

TEST(ReadFile, RelativePathAgainstTheCurrentFolder) {
  TempFolder folder;
  folder.write("rel.md", "relative");
  const auto before = std::filesystem::current_path();
  std::filesystem::current_path(folder.path());
  const auto reply = read_file("rel.md");
  std::filesystem::current_path(before);
  EXPECT_EQ(reply.json_value(), "\"relative\"");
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
  EXPECT_EQ(reply.body, text);
  // As JSON: one backslash-n per line on top of the bytes and the two quotes.
  const auto json = reply.json_value();
  EXPECT_EQ(json.size(), text.size() + 200000 + 2);
  EXPECT_TRUE(json.ends_with("line 199999 \xC3\xA9\\n\"")) << json.substr(json.size() - 20);
}

}  // namespace
