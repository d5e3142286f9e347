// The compiled-in permission table and the admission of the page's calls
// through it: the real services behind the real table.
#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "config/build_app_context.h"
#include "host/call_router.h"
#include "host/event_service.h"
#include "host/file_system_service.h"
#include "host/shell_service.h"
#include "host/url_opener.h"
#include "support/fake_app.h"
#include "support/store_folder.h"

namespace {

using namespace quillmere::host;

// Pins the table's whole shape. A key reads "plugin:", the service, a bar and the command, and the
// per-service counts below add up to 117, so adding or removing a permission means changing both
// figures.
TEST(PermissionTable, Holds117KeysOneEntryEachForWindowMainOnTheAppOrigin) {
  const auto authority = quillmere::config::permission_authority();
  const PermissionTable& table = authority.table();
  EXPECT_EQ(table.allowed.size(), 117u);

  std::map<std::string, int> per_service;
  for (const auto& [key, entries] : table.allowed) {
    SCOPED_TRACE(key);
    // These checks end the test on a malformed key, because the substr() below relies on the
    // prefix and the bar being there.
    ASSERT_TRUE(key.starts_with("plugin:"));
    const auto bar = key.find('|');
    ASSERT_NE(bar, std::string::npos);
    ASSERT_LT(bar + 1, key.size());
    // The prefix is 7 characters long. In "plugin:fs|meta" the bar is at 9, so substr(7, 2) gives
    // "fs".
    ++per_service[key.substr(7, bar - 7)];
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].context, ExecutionContext::kLocal);
    EXPECT_EQ(entries[0].window_patterns, std::vector<std::string>{"main"});
    // With no webview patterns, the window label is the only name an entry is tied to.
    EXPECT_TRUE(entries[0].webview_patterns.empty());
    EXPECT_FALSE(entries[0].scope);
  }
  // Comparing whole maps also catches a service that is not listed here.
  EXPECT_EQ(per_service, (std::map<std::string, int>{{"app", 7},
                                                     {"dialog", 3},
                                                     {"event", 4},
                                                     {"fs", 9},
                                                     {"image", 5},
                                                     {"menu", 22},
                                                     {"opener", 2},
                                                     {"path", 8},
                                                     {"resources", 1},
                                                     {"shell", 1},
                                                     {"store", 14},
                                                     {"tray", 11},
                                                     {"webview", 4},
                                                     {"window", 26}}));
  EXPECT_TRUE(table.denied.empty());

  ASSERT_EQ(table.global_scopes.size(), 2u);
  // The fs scope exists but is empty, which is different from having no scope; the pointer is
  // checked before it is used.
  const ScopeEntries* fs = authority.global_scope("fs");
  ASSERT_TRUE(fs);
  EXPECT_TRUE(fs->allowed.empty());
  EXPECT_TRUE(fs->denied.empty());
  const ScopeEntries* opener = authority.global_scope("opener");
  ASSERT_TRUE(opener);
  // The order of the patterns is part of the comparison.
  EXPECT_EQ(opener->allowed, (std::vector<nlohmann::json>{{{"url", "mailto:*"}},
                                                          {{"url", "tel:*"}},
                                                          {{"url", "http://*"}},
                                                          {{"url", "https://*"}}}));
  EXPECT_TRUE(opener->denied.empty());
}

// Every call the page makes, with the arguments it sends.
struct PageCall {
  const char* name;
  nlohmann::json args;
};

// Sends calls through a real CallRouter to real services and records what comes out: scripts,
// launched addresses and own commands. Members are built in the order they are declared, so
// folder_ must stay ahead of store_, and the recording vectors ahead of the services whose
// callbacks write to them.
class Admission : public ::testing::Test {
 protected:
  Admission()
      : store_(folder_.service()),
        events_([this](const std::string& script) { scripts_.push_back(script); }),
        shell_(launcher()),
        opener_(launcher()) {
    // init() is what gives the opener its scope; without it the opener refuses to open anything,
    // as the last test shows.
    opener_.init(app_);
  }

  // Notes the address instead of starting a program and reports success. The shell and the opener
  // share the list, so it also shows the order of launches between them.
  UriLauncher launcher() {
    return [this](const std::string& uri) -> quillmere::Result<void> {
      launched_.push_back(uri);
      return {};
    };
  }

  // Routes one request and returns its reply. The router is new for each call, but the services
  // belong to the fixture, so a store loaded by one call is still there for the next.
  CommandReply call(const std::string& name, nlohmann::json args, std::string window = "main",
                    bool from_app_origin = true) {
    CallRouter router(app_.permissions(), {&events_, &store_, &shell_, &fs_, &opener_},
                      [this](ApplicationHandle&, CommandRequest& request) {
                        // Returning false says the command is not one of the application's own;
                        // returning true means that it has been answered here.
                        if (request.name != "read_file") return false;
                        own_commands_.push_back(request.name);
                        request.reply.reply(CommandReply::success("\"text\""));
                        return true;
                      });
    // The reply handle writes to this local by reference, so the answer has to arrive before
    // route() returns. If none does, the caller gets the "<no answer>" failure.
    std::optional<CommandReply> answer;
    CommandRequest request;
    request.name = name;
    request.args = std::move(args);
    request.window_label = std::move(window);
    request.reply = ReplyHandle([&answer](CommandReply reply) { answer = std::move(reply); });
    router.route(app_, std::move(request), from_app_origin);
    return answer.value_or(CommandReply::failure("<no answer>"));
  }

  quillmere_test::FakeApp app_;
  quillmere::host::testing::StoreFolder folder_;
  JsonStoreService store_;
  std::vector<std::string> scripts_;
  EventService events_;
  std::vector<std::string> launched_;
  ShellService shell_;
  FileSystemService fs_;
  UrlOpenerService opener_;
  std::vector<std::string> own_commands_;
};

// The rows run in order against the same services: get, set and save name resource 1, which relies
// on the load before them.
TEST_F(Admission, ThePageCallsFromWindowMainOnTheAppOriginOnly) {
  const nlohmann::json options = {{"autoSave", false}, {"defaults", nlohmann::json::object()}};
  const PageCall calls[] = {
      {"plugin:event|listen", {{"event", "file-changed"}, {"handler", 1}}},
      {"plugin:event|unlisten", {{"event", "file-changed"}, {"eventId", 1}}},
      {"plugin:store|load", {{"path", "store.json"}, {"options", options}}},
      {"plugin:store|get", {{"rid", 1}, {"key", "theme"}}},
      {"plugin:store|set", {{"rid", 1}, {"key", "theme"}, {"value", {{"value", "dark"}}}}},
      {"plugin:store|save", {{"rid", 1}}},
      {"plugin:shell|open", {{"path", "https://example.com/a"}}},
      {"plugin:opener|open_url", {{"url", "https://example.com/b"}}},
  };
  for (const auto& page_call : calls) {
    SCOPED_TRACE(page_call.name);
    const auto reply = call(page_call.name, page_call.args);
    EXPECT_TRUE(reply.ok) << reply.body;
    const std::string not_allowed = "Command " + std::string(page_call.name) + " not allowed";
    // Labels are compared exactly, so "Main" is refused like any other foreign window.
    EXPECT_EQ(call(page_call.name, page_call.args, "other").body, not_allowed);
    EXPECT_EQ(call(page_call.name, page_call.args, "Main").body, not_allowed);
    EXPECT_FALSE(call(page_call.name, page_call.args, "main", false).ok);
    // The table itself holds the origin too, whatever the router does first.
    EXPECT_FALSE(app_.permissions().admit(page_call.name, {"main", "main", false}));
  }
  // Each address appears once although its call was made four times, so the refused calls never
  // reached the launcher.
  EXPECT_EQ(launched_,
            (std::vector<std::string>{"https://example.com/a", "https://example.com/b"}));
}

// Tells two failures apart. "Not allowed" means that the table refused the name, and "not found"
// that the name passed the table but no service took it. Names must match exactly: the trailing
// space in "plugin:event|listen " is enough for a refusal, and it is echoed, which puts two spaces
// in the message.
TEST_F(Admission, OutsideTheTableNotAllowedInsideWithoutAServiceNotFound) {
  const struct {
    const char* name;
    std::string reply;
  } cases[] = {
      {"plugin:fs|write_file", "Command plugin:fs|write_file not allowed"},
      {"plugin:fs|remove", "Command plugin:fs|remove not allowed"},
      {"plugin:store|load_all", "Command plugin:store|load_all not allowed"},
      {"plugin:event|listen ", "Command plugin:event|listen  not allowed"},
      {"plugin:nobody|open", "Command plugin:nobody|open not allowed"},
      {"plugin:", "Command plugin: not allowed"},
      // In the table, but no service of this host answers them.
      {"plugin:window|is_maximized", "Command plugin:window|is_maximized not found"},
      {"plugin:menu|popup", "Command plugin:menu|popup not found"},
      {"plugin:fs|meta", "Command plugin:fs|meta not found"},
      {"plugin:fs|meta_recursive", "Command plugin:fs|meta_recursive not found"},
      {"plugin:fs|read_file", "Command plugin:fs|read_file not found"},
      {"plugin:event|emit", "Command plugin:event|emit not found"},
      {"plugin:store|keys", "Command plugin:store|keys not found"},
  };
  for (const auto& c : cases) {
    // The arguments are the same for all rows, so the reply can depend only on the name.
    const auto reply = call(c.name, {{"path", "/tmp/a.md"}});
    EXPECT_FALSE(reply.ok) << c.name;
    EXPECT_EQ(reply.body, c.reply);
  }
  EXPECT_TRUE(own_commands_.empty());
}

TEST_F(Admission, OwnCommandsSkipTheTable) {
  // read_file is not in the table, and a window label is not looked at.
  EXPECT_EQ(call("read_file", {{"path", "/tmp/a.md"}}).body, "\"text\"");
  // Both calls come from the app origin; only the window label differs.
  EXPECT_EQ(call("read_file", {{"path", "/tmp/a.md"}}, "other").body, "\"text\"");
  EXPECT_EQ(own_commands_.size(), 2u);
}

TEST_F(Admission, TheOpenerOpensOnlyWhatItsGlobalScopeAllows) {
  const struct {
    const char* url;
    bool opened;
  } cases[] = {
      {"https://example.com", true},
      {"mailto:ana@example.com", true},
      {"tel:+441234", true},
      {"http://example.com/x", true},
      {"https://", true},
      {"file:///etc/passwd", false},
      {"ftp://example.com/x", false},
      {"HTTPS://example.com", false},
      {"javascript:alert(1)", false},
      {" https://example.com", false},
      {"", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.url);
    // All rows share one fixture, so the list is emptied to count just this row's launch.
    launched_.clear();
    const auto reply = call("plugin:opener|open_url", {{"url", c.url}});
    EXPECT_EQ(reply.ok, c.opened) << reply.body;
    if (!c.opened) {
      EXPECT_EQ(reply.body, "Not allowed to open url " + std::string(c.url));
    }
    // The reply and the effect must agree: a refusal that still launched the address would fail
    // here.
    EXPECT_EQ(launched_.size(), c.opened ? 1u : 0u);
  }
}

TEST(UrlOpenerScope, DeniedEntriesWinAndAnOpenerWithoutScopeOpensNothing) {
  ScopeEntries scope;
  scope.allowed = {{{"url", "https://*"}}};
  scope.denied = {{{"url", "https://bad.example/*"}}};
  EXPECT_TRUE(opener_scope_allows(scope, "https://good.example/"));
  // This address matches the allowed and the denied pattern alike, and the denied one decides.
  EXPECT_FALSE(opener_scope_allows(scope, "https://bad.example/x"));
  // An empty scope allows nothing, so leaving the scope out closes the opener rather than opening
  // it up.
  EXPECT_FALSE(opener_scope_allows({}, "https://good.example/"));

  std::vector<std::string> launched;
  // init() is left out on purpose, so this opener has no scope to consult.
  UrlOpenerService uninitialised([&](const std::string& uri) -> quillmere::Result<void> {
    launched.push_back(uri);
    return {};
  });
  EXPECT_FALSE(
      quillmere::host::testing::call(uninitialised, "open_url", {{"url", "https://example.com"}})
          .ok);
  EXPECT_TRUE(launched.empty());
}

}  // namespace
