// The start-up file: captured once from argument 1, handed out once.
#include <gtest/gtest.h>

#include <thread>

#include "commands/initial_file.h"
#include "lib/startup_file.h"
#include "support/fake_app.h"

namespace {

using quillmere_lib::commands::get_initial_file;
using quillmere_lib::commands::InitialFileState;
using quillmere_test::FakeApp;

// Every case asks twice. The first call hands out the captured path, if there is one, and the
// second must answer null because the path is gone by then.
TEST(StartupFile, CapturesOnlyAMarkdownArgumentOne) {
  // Only the argument right after the program name counts: "notes.txt" followed by "later.md"
  // gives null. The file need not exist, as /does/not/exist.mdx shows. Answers are JSON, so the
  // single backslash in the path comes back doubled.
  const struct {
    std::vector<std::string> args;
    std::string first_answer;
  } cases[] = {
      {{"quillmere"}, "null"},
      {{"quillmere", "notes.txt"}, "null"},
      {{"quillmere", "notes.txt", "later.md"}, "null"},
      {{"quillmere", "--flag", "later.md"}, "null"},
      {{"quillmere", "My Docs\\Read Me.MARKDOWN"}, R"("My Docs\\Read Me.MARKDOWN")"},
      {{"quillmere", "sub/rel.md", "x.md"}, R"("sub/rel.md")"},
      {{"quillmere", "/does/not/exist.mdx"}, R"("/does/not/exist.mdx")"},
      {{"quillmere", ".md"}, R"(".md")"},
  };
  for (const auto& c : cases) {
    FakeApp app;
    app.set_arguments(c.args);
    quillmere_lib::capture_initial_file(app);
    auto& state = app.state<InitialFileState>();
    // The last argument only labels a failure. Each list holds at least the program name, so
    // back() has an element to return.
    EXPECT_EQ(get_initial_file(state).body, c.first_answer) << c.args.back();
    EXPECT_EQ(get_initial_file(state).body, "null") << c.args.back();
  }
}

TEST(StartupFile, ConcurrentCallsHandThePathToExactlyOne) {
  FakeApp app;
  app.set_arguments({"quillmere", "a.md"});
  quillmere_lib::capture_initial_file(app);
  auto& state = app.state<InitialFileState>();
  // Sized before the threads start, so the references they hold stay valid. Each thread writes its
  // own element, which needs no lock.
  std::vector<std::string> answers(8);
  std::vector<std::thread> threads;
  threads.reserve(answers.size());
  for (auto& answer : answers)
    threads.emplace_back([&state, &answer] { answer = get_initial_file(state).body; });
  // The answers may be read only after all the threads have been joined.
  for (auto& t : threads) t.join();
  // One path and seven nulls add up to the eight calls, so no call got anything else.
  EXPECT_EQ(std::count(answers.begin(), answers.end(), "\"a.md\""), 1);
  EXPECT_EQ(std::count(answers.begin(), answers.end(), "null"), 7);
}

// Unlike the start-up file, a later launch may name its document at any place after the program:
// with x.txt, y.md and z.md the event carries y.md, the first that fits. The folder is simply put
// in front, so "../up.md" keeps its dots.
TEST(SecondInstance, ForwardsTheFirstMarkdownArgumentThenBringsTheWindowForward) {
  const struct {
    std::vector<std::string> args;
    std::vector<std::string> payloads;
  } cases[] = {
      {{"/usr/bin/quillmere", "x.txt", "y.md", "z.md"}, {"\"/somewhere/else/y.md\""}},
      {{"/usr/bin/quillmere"}, {}},
      {{"/usr/bin/quillmere", "x.txt"}, {}},
      // Element 0 is the program, even when it looks like a document.
      {{"viewer.md"}, {}},
      // Relative: in the later launch's folder; absolute: as typed.
      {{"q", "docs/a.MD"}, {"\"/somewhere/else/docs/a.MD\""}},
      {{"q", "../up.md"}, {"\"/somewhere/else/../up.md\""}},
      {{"q", "/abs/b.md"}, {"\"/abs/b.md\""}},
      // Linux file names may hold "|": it arrives whole.
      {{"q", "/tmp/a|b.md"}, {"\"/tmp/a|b.md\""}},
  };
  for (const auto& c : cases) {
    FakeApp app;
    quillmere_lib::on_second_instance(app, c.args, "/somewhere/else");
    // Comparing whole lists checks the number of events too: an empty expected list means that no
    // event was sent. The window is brought forward in those cases as well.
    std::vector<std::string> payloads;
    for (const auto& e : app.events()) {
      EXPECT_EQ(e.name, "file-association-open");
      payloads.push_back(e.payload);
    }
    EXPECT_EQ(payloads, c.payloads) << c.args.back();
    EXPECT_EQ(app.window_log,
              (std::vector<std::string>{"find_window main", "unminimize", "set_focus"}));
    // The start-up file is another road: a later launch leaves it alone.
    EXPECT_EQ(get_initial_file(app.state<InitialFileState>()).body, "null");
  }
}

TEST(SecondInstance, WithoutTheWindowOnlyTheEventHappens) {
  FakeApp app;
  // The window is still looked for, which is the one entry left in the log, but nothing is done to
  // it. The event does not depend on finding it.
  app.has_main_window = false;
  quillmere_lib::on_second_instance(app, {"q", "a.md"}, "");
  // Stops the test here if the count is wrong, because the next check reads element 0.
  ASSERT_EQ(app.events().size(), 1u);
  // No folder handed over: the path goes on as typed.
  EXPECT_EQ(app.events()[0].payload, "\"a.md\"");
  EXPECT_EQ(app.window_log, (std::vector<std::string>{"find_window main"}));
}

}  // namespace
