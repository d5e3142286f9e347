// Taking `path` out of the page's arguments, and the failure texts.
#include <gtest/gtest.h>

#include "commands/command_table.h"
#include "support/fake_app.h"
#include "support/temp_folder.h"

namespace {

// The body of the command table's row `name`, as the dispatcher runs it.
quillmere::host::CommandReply run(std::string_view name, quillmere::host::ApplicationHandle& app,
                                  const nlohmann::json& args) {
  // A linear search through the real table, so a test also fails when the command is no longer
  // registered under that name.
  for (const auto& command : quillmere_lib::commands::command_table()) {
    if (command.name == name) return command.body(app, args);
  }
  // ADD_FAILURE marks the test as failed but does not stop it, so a reply is still needed for the
  // caller's checks.
  ADD_FAILURE() << "no command " << name;
  return quillmere::host::CommandReply::failure("no such command");
}

// The rows fix how strict the lookup is and how values are worded. "Path" does not stand for
// "path", and an array is not read by position. The largest 64-bit unsigned number stays an exact
// integer, 2.0 keeps its ".0" so that it differs from an integer, and 1e21 is written out without
// an exponent.
TEST(CommandArgument, FailureTexts) {
  // The part shared by all rows; each row holds only the reason after it.
  const std::string prefix = "invalid args `path` for command `read_file`: ";
  const struct {
    nlohmann::json args;
    std::string reason;
  } cases[] = {
      {nlohmann::json::object(), "command read_file missing required key path"},
      {{{"Path", "a.md"}}, "command read_file missing required key path"},
      {nlohmann::json::array({"a.md"}), "command read_file missing required key path"},
      {{{"path", 5}}, "invalid type: integer `5`, expected a string"},
      {{{"path", -7}}, "invalid type: integer `-7`, expected a string"},
      {{{"path", 18446744073709551615ull}},
       "invalid type: integer `18446744073709551615`, expected a string"},
      {{{"path", nullptr}}, "invalid type: null, expected a string"},
      {{{"path", true}}, "invalid type: boolean `true`, expected a string"},
      {{{"path", false}}, "invalid type: boolean `false`, expected a string"},
      {{{"path", 1.5}}, "invalid type: floating point `1.5`, expected a string"},
      {{{"path", 2.0}}, "invalid type: floating point `2.0`, expected a string"},
      {{{"path", 1e21}},
       "invalid type: floating point `1000000000000000000000.0`, expected a string"},
      {{{"path", 0.1}}, "invalid type: floating point `0.1`, expected a string"},
      {{{"path", nlohmann::json::array()}}, "invalid type: sequence, expected a string"},
      {{{"path", nlohmann::json::object()}}, "invalid type: map, expected a string"},
  };
  quillmere_test::FakeApp app;
  for (const auto& c : cases) {
    const auto reply = run("read_file", app, c.args);
    // The dumped arguments tell which row failed, as the rows have no names.
    EXPECT_FALSE(reply.ok) << c.args.dump();
    EXPECT_EQ(reply.body, prefix + c.reason) << c.args.dump();
  }
}

// Extra keys are neither refused nor acted on: "encoding" has no effect on the text returned.
TEST(CommandArgument, OtherMembersChangeNothing) {
  quillmere_test::TempFolder folder;
  const auto file = folder.write("a.md", "# A");
  quillmere_test::FakeApp app;
  const auto reply = run("read_file", app, {{"path", file}, {"encoding", "latin1"}});
  EXPECT_TRUE(reply.ok);
  // json_value gives JSON text, so the quotes are part of the expected string.
  EXPECT_EQ(reply.json_value(), "\"# A\"");
}

// Bad arguments have to be refused before the running watch is touched. If the old watcher were
// dropped first, a failed call would leave the page without updates.
TEST(CommandArgument, BadWatchArgumentsKeepTheCurrentWatch) {
  quillmere_test::TempFolder folder;
  const auto file = folder.write("a.md", "# A");
  auto& app = quillmere_test::lasting_app();
  // An ASSERT, because without a running watch the check after the bad call would prove nothing.
  ASSERT_EQ(run("watch_file", app, {{"path", file}}).body, "null");
  const auto reply = run("watch_file", app, {{"path", 5}});
  EXPECT_EQ(reply.body,
            "invalid args `path` for command `watch_file`: invalid type: integer `5`, expected a "
            "string");
  EXPECT_NE(app.state<quillmere_lib::commands::WatcherState>().watcher, nullptr);
  // The app is not local to this test, so the watch is ended here rather than left for later
  // tests.
  run("unwatch_file", app, {});
}

}  // namespace
