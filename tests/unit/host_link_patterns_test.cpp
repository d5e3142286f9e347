// Which addresses the shell service and the URL opener hand to the system, and
// that nothing else ever reaches the launcher.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "config/build_app_context.h"
#include "host/command.h"
#include "host/link_patterns.h"
#include "host/shell_service.h"
#include "host/url_opener.h"
#include "support/fake_app.h"

namespace quillmere::host {
namespace {

// The two expectations are separate because the services judge by different rules: the shell by a
// pattern of its own, the opener by the globs in the permission table.
struct PatternCase {
  const char* target;
  bool shell;   // accepted by the shell's own pattern
  bool opener;  // inside the URL opener's scope
};

// In every row where the two differ, the opener is the wider one; no row has the shell accepting
// what the opener refuses. The rows with a leading space or a leading program name show that a
// match has to begin at the first character, not at an address somewhere inside the text.
const PatternCase kCases[] = {
    {"https://example.com", true, true},
    {"http://example.com/a?b=c#d", true, true},
    {"mailto:ana@example.com", true, true},
    {"tel:+441234", false, true},  // the shell wants a word character after "tel:"
    {"tel:0800", true, true},
    {"https://a", false, true},  // the shell wants one more character
    {"https://", false, true},   // a '*' matches the empty rest
    {"https:///etc/passwd", false, true},
    {"HTTPS://example.com", false, false},  // both compare letter case
    {"file:///etc/passwd", false, false},
    {"ftp://example.com/x", false, false},
    {"javascript:alert(1)", false, false},
    {"/usr/bin/xterm", false, false},
    {"xdg-open https://example.com", false, false},
    {" https://example.com", false, false},
    {"", false, false},
};

// The URL opener's scope as the permission table holds it.
const ScopeEntries& opener_scope() {
  // The function returns a reference into this table, so the table has to outlive the call; a
  // static does, and it is built once. The dereference below relies on the table having an
  // "opener" entry.
  static const PermissionAuthority kAuthority = quillmere::config::permission_authority();
  return *kAuthority.global_scope("opener");
}

TEST(ServicesLinkPatterns, ShellPatternAndOpenerScope) {
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.target);
    // The two rules are asked directly here, without a service. A later test runs the same rows
    // through the services, so a failure in that one alone points at the services and not at the
    // rules.
    EXPECT_EQ(shell_accepts_target(c.target), c.shell);
    EXPECT_EQ(opener_scope_allows(opener_scope(), c.target), c.opener);
  }
}

TEST(ServicesLinkPatterns, GlobStarMatchesAnyRun) {
  EXPECT_TRUE(glob_matches("a*c", "abbbc"));
  EXPECT_TRUE(glob_matches("a*c", "ac"));
  EXPECT_TRUE(glob_matches("*b*", "abc"));
  // A pattern has to cover the whole text: after "a*c" has matched "abc", the "d" is left over.
  EXPECT_FALSE(glob_matches("a*c", "abcd"));
  EXPECT_FALSE(glob_matches("abc", "ab"));
  // The middle "b" can belong to either star. The first may take "X" and the second "YbZ", or the
  // first "XbY" and the second "Z".
  EXPECT_TRUE(glob_matches("a*b*c", "aXbYbZc"));
}

// Stands in for the system's launcher: it records every address it is given and reports an error
// when one is set.
struct Launches {
  std::vector<std::string> uris;
  std::optional<std::string> failure;
  // The returned function keeps a pointer to this object, so the object must stay in place and
  // outlive the services that were given it.
  UriLauncher launcher() {
    return [this](const std::string& uri) -> quillmere::Result<void> {
      // The address is recorded before the failure is looked at, so attempts that fail are counted
      // too.
      uris.push_back(uri);
      // The qualifier is needed because the member of the same name hides the function here.
      if (failure) return quillmere::failure(*failure);
      return {};
    };
  }
};

CommandReply call(Service& service, std::string_view command, const nlohmann::json& args) {
  // This text stays if a service claims the command but never replies, so a forgotten reply shows
  // up as a failure.
  CommandReply answer = CommandReply::failure("no answer");
  // The reply is written into a local variable, so this helper only suits commands that answer
  // before handle returns.
  ReplyHandle reply([&answer](CommandReply r) { answer = std::move(r); });
  if (!service.handle(command, args, reply)) return CommandReply::failure("not handled");
  return answer;
}

TEST(ServicesLinkPatterns, ServicesLaunchOnlyWhatTheirRuleAccepts) {
  quillmere_test::FakeApp app;
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.target);
    // Made anew for each row and shared by both services, so the list holds this row's launches
    // alone, in the order of the calls.
    Launches launches;
    ShellService shell(launches.launcher());
    UrlOpenerService opener(launches.launcher());
    opener.init(app);

    const CommandReply shell_answer = call(shell, "open", {{"path", c.target}});
    EXPECT_EQ(shell_answer.ok, c.shell) << shell_answer.body;
    const CommandReply opener_answer = call(opener, "open_url", {{"url", c.target}});
    EXPECT_EQ(opener_answer.ok, c.opener) << opener_answer.body;
    if (c.shell) {
      EXPECT_EQ(shell_answer.body, "null");
    }

    std::vector<std::string> expected;
    if (c.shell) expected.push_back(c.target);
    if (c.opener) expected.push_back(c.target);
    EXPECT_EQ(launches.uris, expected);
  }
}

TEST(ServicesLinkPatterns, LauncherFailureAndBadArgumentsReject) {
  Launches launches;
  launches.failure = "no handler for mailto";
  ShellService shell(launches.launcher());
  UrlOpenerService opener(launches.launcher());
  quillmere_test::FakeApp app;
  opener.init(app);

  EXPECT_EQ(call(shell, "open", {{"path", "mailto:ana@example.com"}}).body,
            "no handler for mailto");
  EXPECT_FALSE(call(opener, "open_url", {{"url", "https://example.com"}}).ok);
  // The shell takes its address under "path" and the opener under "url", so a valid address under
  // the wrong name is refused.
  EXPECT_FALSE(call(shell, "open", {{"url", "https://example.com"}}).ok);
  EXPECT_FALSE(call(opener, "open_url", {{"url", 42}}).ok);
  // The two are the mail address and the web address whose launches failed. The calls with bad
  // arguments were refused before they reached the launcher.
  EXPECT_EQ(launches.uris.size(), 2u);

  EXPECT_EQ(call(shell, "execute", {{"path", "https://example.com"}}).body, "not handled");
  EXPECT_EQ(call(opener, "reveal_item_in_dir", {{"path", "/tmp"}}).body, "not handled");
  EXPECT_EQ(shell.key(), "shell");
  EXPECT_EQ(opener.key(), "opener");
}

}  // namespace
}  // namespace quillmere::host
