// The texts on the bridge: calls in, reply envelopes and event scripts out.
#include <gtest/gtest.h>

#include "host/bridge_message.h"

namespace {

using namespace quillmere::host;

TEST(BridgeMessage, CallsNeedAStringNameAndCarryTheirArgumentsAsSent) {
  auto call = parse_bridge_call(R"({"name":"read_file","args":{"path":"a.md"}})");
  ASSERT_TRUE(call);
  EXPECT_EQ(call->name, "read_file");
  // The extra parentheses keep the preprocessor from splitting the macro's arguments at the comma
  // inside the braces.
  EXPECT_EQ(call->args, (nlohmann::json{{"path", "a.md"}}));

  // Missing arguments become an empty object, not null, so a command can look up keys without
  // checking first.
  auto bare = parse_bridge_call(R"({"name":"unwatch_file"})");
  ASSERT_TRUE(bare);
  EXPECT_TRUE(bare->args.is_object());
  EXPECT_TRUE(bare->args.empty());

  // Arguments of another type reach the command, which answers for them.
  for (const char* args : {"[1]", "\"p\"", "5", "true"}) {
    auto odd = parse_bridge_call(std::string(R"({"name":"read_file","args":)") + args + "}");
    ASSERT_TRUE(odd) << args;
    EXPECT_EQ(odd->args, nlohmann::json::parse(args));
  }

  // The object with only "args":[1] fails for its missing name, since array arguments are accepted
  // above.
  for (const char* bad :
       {"", "[]", "\"read_file\"", R"({"args":{}})", R"({"name":3})", R"({"args":[1]})", "{"}) {
    EXPECT_FALSE(parse_bridge_call(bad)) << bad;
  }
}

TEST(BridgeMessage, RepliesAreOneEnvelopeOfJsonText) {
  // A success body is already JSON text and goes in unquoted, while a failure message is plain
  // text and is encoded as a JSON string.
  EXPECT_EQ(reply_envelope(CommandReply::success(R"({"path":"a","content":"b"})")),
            R"({"ok":true,"value":{"path":"a","content":"b"}})");
  // An empty body would leave nothing after "value":, so null takes its place.
  EXPECT_EQ(reply_envelope(CommandReply::success("")), R"({"ok":true,"value":null})");
  EXPECT_EQ(reply_envelope(CommandReply::failure("Command nope not found")),
            R"({"ok":false,"error":"Command nope not found"})");
  // The message holds a real line feed, and the raw string expects it as a backslash and an n.
  EXPECT_EQ(reply_envelope(CommandReply::failure("say \"x\"\n")),
            R"({"ok":false,"error":"say \"x\"\n"})");
  // Whatever a command produced, the page gets valid UTF-8.
  EXPECT_EQ(reply_envelope(CommandReply::failure("bad \xff")),
            "{\"ok\":false,\"error\":\"bad \xEF\xBF\xBD\"}");
}

TEST(BridgeMessage, EventsCallThePageEntryPointWhenItExists) {
  const std::int64_t two[] = {3, 7};
  // The && ends the script quietly on a page that has not defined the entry point.
  EXPECT_EQ(
      event_script("file-changed", R"("/tmp/a.md")", two),
      R"(window.__QUILLMERE_EVENT__ && window.__QUILLMERE_EVENT__("file-changed","/tmp/a.md",[3,7]);)");
  // The quote in the name must be escaped or it would end the script's string early. The empty
  // payload becomes null, which keeps the handler ids in third place.
  const std::int64_t one[] = {1};
  EXPECT_EQ(event_script("x\"y", "", one),
            R"(window.__QUILLMERE_EVENT__ && window.__QUILLMERE_EVENT__("x\"y",null,[1]);)");
}

}  // namespace
