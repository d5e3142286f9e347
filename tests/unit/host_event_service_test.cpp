// The event service: events reach only the page's registered listeners, and
// a held event waits for its first listener.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/event_service.h"
#include "support/store_folder.h"

namespace quillmere::host {
namespace {

using testing::call;

// Drives the service as the page does, through its commands, and as the host does, through emit(),
// and collects the scripts it would run in the page.
class Events : public ::testing::Test {
 protected:
  // Returns the id that unlisten needs, which is not the handler number passed in. A refused call
  // gives 0 after the expectation has failed.
  std::uint64_t listen(const std::string& event, int handler) {
    const auto reply = call(events_, "listen", {{"event", event}, {"handler", handler}});
    EXPECT_TRUE(reply.ok) << reply.body;
    return reply.ok ? nlohmann::json::parse(reply.body).get<std::uint64_t>() : 0;
  }
  CommandReply unlisten(const std::string& event, std::uint64_t id) {
    return call(events_, "unlisten", {{"event", event}, {"eventId", id}});
  }
  // The payload is JSON text and goes in as it stands; handlers is the comma-separated list inside
  // the brackets.
  static std::string script(const std::string& name, const std::string& payload,
                            const std::string& handlers) {
    return "window.__QUILLMERE_EVENT__ && window.__QUILLMERE_EVENT__(\"" + name + "\"," + payload +
           ",[" + handlers + "]);";
  }

  std::vector<std::string> scripts_;
  // Declared after scripts_ so that it is destroyed first, since its callback appends to that
  // vector.
  EventService events_{[this](const std::string& script) { scripts_.push_back(script); }};
};

TEST_F(Events, GoOnlyToTheListenersOfTheirNameUntilTheyUnlisten) {
  events_.emit("file-changed", R"("/d/a.md")", false);
  EXPECT_TRUE(scripts_.empty()) << "no listener, no script";

  const auto first = listen("file-changed", 4);
  // Two listeners of one name share a single script: handlers 4 and 9 arrive together as [4,9].
  const auto second = listen("file-changed", 9);
  listen("drag-drop", 5);
  EXPECT_NE(first, second);
  events_.emit("file-changed", R"("/d/a.md")", false);
  events_.emit("drag-drop", R"({"type":"leave"})", false);
  EXPECT_EQ(scripts_, (std::vector<std::string>{script("file-changed", R"("/d/a.md")", "4,9"),
                                                script("drag-drop", R"({"type":"leave"})", "5")}));

  scripts_.clear();
  EXPECT_EQ(unlisten("file-changed", first).body, "null");
  events_.emit("file-changed", R"("/d/b.md")", false);
  // An id under another name, or one already gone, removes nothing.
  EXPECT_TRUE(unlisten("drag-drop", second).ok);
  // Unlistening is accepted even when nothing matches, so a page may repeat it without getting an
  // error.
  EXPECT_TRUE(unlisten("file-changed", first).ok);
  events_.emit("file-changed", R"("/d/c.md")", false);
  EXPECT_TRUE(unlisten("file-changed", second).ok);
  events_.emit("file-changed", R"("/d/d.md")", false);
  // b.md and c.md reach only handler 9, because the first listener is gone and the mismatched
  // unlisten left the second in place. d.md has no script, as by then both are gone.
  EXPECT_EQ(scripts_, (std::vector<std::string>{script("file-changed", R"("/d/b.md")", "9"),
                                                script("file-changed", R"("/d/c.md")", "9")}));
}

// The last argument of emit() asks for the event to be held while its name has no listener.
TEST_F(Events, AHeldEventWaitsForTheFirstListenerOfItsNameOnly) {
  events_.emit("file-association-open", R"("/d/a.md")", true);
  events_.emit("file-association-open", R"("/d/b.md")", true);
  events_.emit("file-changed", R"("/d/x.md")", false);  // not held: lost
  listen("file-changed", 1);
  EXPECT_TRUE(scripts_.empty());

  // Registering delivers what was held, in the order emitted and with one script for each event,
  // before any further emit().
  listen("file-association-open", 2);
  EXPECT_EQ(scripts_,
            (std::vector<std::string>{script("file-association-open", R"("/d/a.md")", "2"),
                                      script("file-association-open", R"("/d/b.md")", "2")}));
  scripts_.clear();
  listen("file-association-open", 3);
  EXPECT_TRUE(scripts_.empty()) << "delivered once";
  // With listeners present the hold flag changes nothing: the event goes out at once to handlers 2
  // and 3.
  events_.emit("file-association-open", R"("/d/c.md")", true);
  EXPECT_EQ(scripts_,
            (std::vector<std::string>{script("file-association-open", R"("/d/c.md")", "2,3")}));
}

TEST_F(Events, ANewPageStartsWithoutListeners) {
  listen("file-changed", 1);
  // Handler numbers belong to the page that registered them, so they must not be called in the
  // next one.
  events_.forget_listeners();
  events_.emit("file-changed", R"("/d/a.md")", false);
  EXPECT_TRUE(scripts_.empty());
}

TEST_F(Events, BadArgumentsAreRejectedAndOtherCommandsAreNotTaken) {
  // In order: both fields missing, the handler missing, an empty name, a name that is no string,
  // and a handler sent as text.
  for (const auto& args :
       {nlohmann::json::object(), nlohmann::json{{"event", "x"}},
        nlohmann::json{{"event", ""}, {"handler", 1}}, nlohmann::json{{"event", 5}, {"handler", 1}},
        nlohmann::json{{"event", "x"}, {"handler", "1"}}}) {
    EXPECT_FALSE(call(events_, "listen", args).ok) << args;
  }
  EXPECT_FALSE(call(events_, "unlisten", {{"event", "x"}}).ok);
  EXPECT_FALSE(call(events_, "unlisten", {{"event", "x"}, {"eventId", -1}}).ok);
  EXPECT_EQ(call(events_, "emit", {{"event", "x"}}).body, "not handled");
  // Had one of the refused calls still registered a listener for "x", this event would produce a
  // script.
  events_.emit("x", "1", false);
  EXPECT_TRUE(scripts_.empty());
}

}  // namespace
}  // namespace quillmere::host
