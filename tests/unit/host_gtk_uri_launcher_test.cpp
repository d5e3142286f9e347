// The launcher's test hook: with the log variable set, addresses are recorded
// in the file instead of starting a program.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "host/gtk/uri_launcher.h"
#include "host/shell_service.h"

namespace quillmere::host::gtk {
namespace {

TEST(ServicesLinkLauncher, RecordsAddressesWhenTheLogVariableIsSet) {
  const auto log = std::filesystem::temp_directory_path() /
                   ("quillmere-open-log-" + std::to_string(::getpid()) + ".txt");
  std::filesystem::remove(log);
  ::setenv(kOpenLogVariable, log.c_str(), 1);

  const UriLauncher launch = system_uri_launcher();
  EXPECT_TRUE(launch("https://example.com/a"));
  // What the services get from the start-up.
  ShellService shell(system_uri_launcher());
  CommandReply answer;
  ReplyHandle reply([&answer](CommandReply r) { answer = std::move(r); });
  ASSERT_TRUE(shell.handle("open", {{"path", "mailto:ana@example.com"}}, reply));
  EXPECT_TRUE(answer.ok) << answer.body;
  ::unsetenv(kOpenLogVariable);

  std::ifstream file(log, std::ios::binary);
  const std::string text{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
  EXPECT_EQ(text, "https://example.com/a\nmailto:ana@example.com\n");
  std::filesystem::remove(log);
}

}  // namespace
}  // namespace quillmere::host::gtk
