// The whole-file read on Windows, and the texts of its failures.
#include <windows.h>

#include "commands/read_file.h"
#include "host/user_paths.h"
#include "platform/os_error.h"
#include "platform/read_file.h"
#include "temp_folder.h"
#include "test_runner.h"

namespace {

using quillmere::platform::os_error_text;
using quillmere::platform::read_whole_file;

TEST_CASE(read_gives_the_bytes_unchanged) {
  wintest::TempFolder folder;
  // The byte order mark and the CRLF line ends must both survive, so this fails if the read strips
  // the mark or translates line ends.
  const std::string bom_crlf = "\xEF\xBB\xBF# Title\r\n\r\ntext\r\n";
  folder.write(L"doc.md", bom_crlf);
  folder.write(L"empty.md", "");
  folder.write(L"notes.txt", "plain");
  // The odd 17 bytes make the size no multiple of a round buffer size, so a read in chunks would
  // end on a partial one.
  const std::string big(3 * 1024 * 1024 + 17, 'x');
  folder.write(L"big.md", big);

  CHECK_EQ(read_whole_file(folder.text(L"doc.md")).value_or("(failed)"), bom_crlf);
  auto empty = read_whole_file(folder.text(L"empty.md"));
  // An empty file is a success holding an empty string, not an error.
  CHECK(empty);
  CHECK_EQ(empty.value_or("(failed)"), std::string());
  CHECK_EQ(read_whole_file(folder.text(L"notes.txt")).value_or("(failed)"), std::string("plain"));
  CHECK(read_whole_file(folder.text(L"big.md")).value_or("(failed)") == big);

  // Relative to the current directory at the time of the call.
  ::SetCurrentDirectoryW(folder.path().c_str());
  CHECK_EQ(read_whole_file("doc.md").value_or("(failed)"), bom_crlf);
  ::SetCurrentDirectoryW(folder.path().parent_path().c_str());
}

TEST_CASE(read_failures_answer_the_page_texts) {
  using quillmere_lib::commands::read_file;
  wintest::TempFolder folder;
  // E9 opens a three-byte UTF-8 sequence, but the file ends there, so the text is invalid.
  folder.write(L"latin1.md", "caf\xE9");
  // The length is given because the text contains a null, at which a plain literal would stop. FF
  // can never occur in UTF-8.
  folder.write(L"utf16.md", std::string("\xFF\xFE#\0", 4));

  struct Row {
    std::string path;
    std::string answer;
  };
  // A missing file and a missing folder on the way to it have different system codes, 2 and 3, and
  // so different texts. The folder itself answers with access denied. In the last row the explicit
  // length 7 keeps the null inside the path.
  const Row rows[] = {
      {folder.text(L"missing.md"), os_error_text(ERROR_FILE_NOT_FOUND)},
      {folder.text(L"no-folder\\missing.md"), os_error_text(ERROR_PATH_NOT_FOUND)},
      {folder.text(), os_error_text(ERROR_ACCESS_DENIED)},
      {folder.text(L"latin1.md"), "stream did not contain valid UTF-8"},
      {folder.text(L"utf16.md"), "stream did not contain valid UTF-8"},
      {std::string("doc\0.md", 7), "strings passed to WinAPI cannot contain NULs"},
  };
  for (const auto& row : rows) {
    const auto reply = read_file(row.path);
    CHECK(!reply.ok);
    CHECK_EQ(reply.body, row.answer);
  }
}

// A pipe would block the worker and a device never ends: both fail unread.
TEST_CASE(read_refuses_pipes_devices_and_files_over_the_limit) {
  using quillmere_lib::commands::read_file;
  const wchar_t* pipe_name = L"\\\\.\\pipe\\quillmere-read-test";
  HANDLE pipe =
      ::CreateNamedPipeW(pipe_name, PIPE_ACCESS_DUPLEX, PIPE_TYPE_BYTE, 1, 4096, 4096, 0, nullptr);
  // The server end stays open until the read has been answered, as the pipe's name exists only
  // while a handle to it does.
  REQUIRE(pipe != INVALID_HANDLE_VALUE);
  // Given by the user, or the network-path rule would refuse it first.
  quillmere::host::grant_user_path("\\\\.\\pipe\\quillmere-read-test");
  CHECK_EQ(read_file("\\\\.\\pipe\\quillmere-read-test").body, std::string("Not a regular file"));
  ::CloseHandle(pipe);
  CHECK_EQ(read_file("NUL").body, std::string("Not a regular file"));

  wintest::TempFolder folder;
  folder.write(L"over.md", "");
  // Opened without sharing, so this handle must be closed before read_file can open the file.
  HANDLE file = ::CreateFileW((folder.path() / L"over.md").c_str(), GENERIC_WRITE, 0, nullptr,
                              OPEN_EXISTING, 0, nullptr);
  REQUIRE(file != INVALID_HANDLE_VALUE);
  LARGE_INTEGER size{};
  // One byte over the limit: 64 << 20 is 67108864, so the size is 67108865, the number the message
  // must give.
  size.QuadPart = (64 << 20) + 1;
  // SetEndOfFile cuts or extends the file at the current position, so the pointer has to move
  // first. This reaches the size without writing 64 MiB of data.
  CHECK(::SetFilePointerEx(file, size, nullptr, FILE_BEGIN));
  CHECK(::SetEndOfFile(file));
  ::CloseHandle(file);
  const auto reply = read_file(folder.text(L"over.md"));
  CHECK(!reply.ok);
  CHECK_EQ(reply.body,
           std::string("File is too large: 67108865 bytes; the limit is 67108864 bytes (64 MiB)"));
}

// A share named by a document would be reached with the user's credentials:
// refused unread. The user's own path, in any form, is read.
TEST_CASE(read_refuses_network_paths_the_user_did_not_give) {
  using quillmere_lib::commands::read_file;
  const std::string refused =
      "Network paths are opened only when picked, dropped or given on the command line";
  // The same kind of path in backslashes, in forward slashes, in the \\?\UNC form and with mixed
  // separators. A test for two leading backslashes alone would let the second and fourth through.
  for (const char* path : {"\\\\host\\share\\a.md", "//host/share/a.md",
                           "\\\\?\\UNC\\host\\share\\a.md", "\\/host/share/a.md"}) {
    const auto reply = read_file(path);
    CHECK(!reply.ok);
    CHECK_EQ(reply.body, refused);
  }
  wintest::TempFolder folder;
  folder.write(L"doc.md", "mine");
  const std::string long_form = "\\\\?\\" + folder.text(L"doc.md");
  CHECK_EQ(read_file(long_form).body, refused);
  quillmere::host::grant_user_path(long_form);
  // json_value gives the content as a JSON string, so the quotes are part of the expected text.
  CHECK_EQ(read_file(long_form).json_value(), std::string("\"mine\""));
  CHECK_EQ(read_file(folder.text(L"doc.md")).json_value(), std::string("\"mine\""));
}

TEST_CASE(read_shares_with_writers_but_not_with_exclusive_holders) {
  wintest::TempFolder folder;
  folder.write(L"doc.md", "shared \xE2\x9C\x93");
  const auto path = folder.path() / L"doc.md";

  // The writer allows other readers, but the open succeeds only if the reader in turn shares
  // writing, because a handle with write access already exists.
  HANDLE writer = ::CreateFileW(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr,
                                OPEN_EXISTING, 0, nullptr);
  REQUIRE(writer != INVALID_HANDLE_VALUE);
  const auto while_written = quillmere_lib::commands::read_file(folder.text(L"doc.md"));
  CHECK(while_written.ok);
  CHECK_EQ(while_written.json_value(), std::string("\"shared \xE2\x9C\x93\""));
  ::CloseHandle(writer);

  // A share mode of 0 refuses every further open while the handle lives, which gives
  // ERROR_SHARING_VIOLATION (32).
  HANDLE exclusive =
      ::CreateFileW(path.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
  REQUIRE(exclusive != INVALID_HANDLE_VALUE);
  const auto held = read_whole_file(folder.text(L"doc.md"));
  CHECK(!held);
  // error() may be read only when there is no value, hence the guard after a CHECK that may merely
  // record.
  if (!held) CHECK(held.error().os_code == 32);
  CHECK_EQ(quillmere_lib::commands::read_file(folder.text(L"doc.md")).body, os_error_text(32));
  ::CloseHandle(exclusive);
}

}  // namespace
