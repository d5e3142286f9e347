// Where the page's calls go: services through admission, the rest to the
// command hook, what nobody takes answered "Command <name> not found".
#include <gtest/gtest.h>

#include <optional>

#include "config/build_app_context.h"
#include "host/call_router.h"
#include "support/fake_app.h"

namespace {

using namespace quillmere::host;

// A service that echoes the command it got, and knows only "load" and "open".
class EchoService final : public Service {
 public:
  explicit EchoService(std::string key) : key_(std::move(key)) {}
  std::string_view key() const override { return key_; }
  // Returning false leaves the reply untouched, so the router can still give the "not found"
  // answer itself.
  bool handle(std::string_view command, const nlohmann::json& args, ReplyHandle& reply) override {
    if (command != "load" && command != "open") return false;
    reply.reply(CommandReply::success(
        nlohmann::json{{"service", key_}, {"command", command}, {"args", args}}.dump()));
    return true;
  }

 private:
  std::string key_;
};

// An empty optional means that no answer came, which a failed reply could not tell apart.
struct Outcome {
  std::optional<CommandReply> reply;
};

// Runs calls through the configured permission table with three echoing services. The fs service
// is registered although the tests expect its write_file to be refused, so a refusal there cannot
// come from a missing service.
class CallRouting : public ::testing::Test {
 protected:
  CallRouting()
      : permissions_(quillmere::config::permission_authority()),
        store_("store"),
        shell_("shell"),
        fs_("fs") {}

  // Sends one call through a router of its own, so each test can choose its hook, and returns the
  // answer. The answer must have come by the time route() returns.
  CommandReply call(std::string name, std::string window = "main", bool from_app_origin = true,
                    CommandHook hook = {}) {
    CallRouter router(permissions_, {&store_, &shell_, &fs_}, std::move(hook));
    // The reply callback shares ownership of the outcome, so a handle that outlives this function
    // still has somewhere to write.
    auto outcome = std::make_shared<Outcome>();
    CommandRequest request;
    request.name = std::move(name);
    request.args = {{"path", "a.md"}};
    request.window_label = std::move(window);
    request.reply = ReplyHandle([outcome](const CommandReply& reply) { outcome->reply = reply; });
    router.route(app_, std::move(request), from_app_origin);
    EXPECT_TRUE(outcome->reply) << "every call is answered";
    // The fallback avoids reading an empty optional when the expectation above has already failed.
    return outcome->reply.value_or(CommandReply::failure("<no answer>"));
  }

  PermissionAuthority permissions_;
  EchoService store_, shell_, fs_;
  quillmere_test::FakeApp app_;
};

TEST_F(CallRouting, AnAdmittedServiceCallReachesItsService) {
  const auto reply = call("plugin:store|load");
  ASSERT_TRUE(reply.ok) << reply.body;
  EXPECT_EQ(
      nlohmann::json::parse(reply.body),
      (nlohmann::json{{"service", "store"}, {"command", "load"}, {"args", {{"path", "a.md"}}}}));
  EXPECT_TRUE(call("plugin:shell|open").ok);
}

// Admission is decided before the service is looked up: "plugin:nobody|load" has no service, yet
// it gets the same "not allowed" as a forbidden command. "load_all" shows that starting with an
// admitted name is not enough, and the last two names have no command part at all.
TEST_F(CallRouting, ServiceCallsOutsideThePermissionTableAreNotAllowed) {
  for (const char* name : {"plugin:fs|write_file", "plugin:store|load_all", "plugin:nobody|load",
                           "plugin:store", "plugin:"}) {
    const auto reply = call(name);
    EXPECT_FALSE(reply.ok) << name;
    EXPECT_EQ(reply.body, "Command " + std::string(name) + " not allowed");
  }
}

TEST_F(CallRouting, AdmissionNeedsWindowMainAndTheAppOrigin) {
  EXPECT_EQ(call("plugin:store|load", "other").body, "Command plugin:store|load not allowed");
  const auto foreign = call("plugin:store|load", "main", /*from_app_origin=*/false);
  EXPECT_FALSE(foreign.ok);
  // Not even the own commands are offered for a page of another origin.
  bool hook_called = false;
  // The hook takes nothing and only records that it ran, because a refusal alone would not show
  // whether the call had been offered to it.
  call("read_file", "main", false, [&](ApplicationHandle&, CommandRequest&) {
    hook_called = true;
    return false;
  });
  EXPECT_FALSE(hook_called);
}

TEST_F(CallRouting, AnAdmittedCallThatTheServiceDoesNotKnowIsNotFound) {
  const auto reply = call("plugin:store|get");  // admitted, but EchoService lacks it
  EXPECT_FALSE(reply.ok);
  EXPECT_EQ(reply.body, "Command plugin:store|get not found");
}

TEST_F(CallRouting, OtherNamesGoToTheHookAndWhatItLeavesIsNotFound) {
  std::vector<std::string> offered;
  // A hook that returns false must leave the reply unused, because the router then answers the
  // request.
  auto hook = [&](ApplicationHandle&, CommandRequest& request) {
    offered.push_back(request.name);
    if (request.name != "read_file") return false;
    request.reply.reply(CommandReply::success("\"text\""));
    return true;
  };
  EXPECT_EQ(call("read_file", "main", true, hook).body, "\"text\"");
  const auto unknown = call("nope", "main", true, hook);
  EXPECT_FALSE(unknown.ok);
  EXPECT_EQ(unknown.body, "Command nope not found");
  // No hook is passed here, so the router has to cope with an empty one, and this name is missing
  // from the offered list below.
  EXPECT_EQ(call("Read_File", "main", true).body, "Command Read_File not found");
  EXPECT_EQ(offered, (std::vector<std::string>{"read_file", "nope"}));
}

}  // namespace
