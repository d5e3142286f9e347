// watch_file, unwatch_file and the change events they lead to, over the
// real watcher.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <fstream>

#include "commands/watch_commands.h"
#include "support/fake_app.h"
#include "support/temp_folder.h"

namespace {

using namespace std::chrono_literals;
using quillmere_lib::commands::unwatch_file;
using quillmere_lib::commands::watch_file;
using quillmere_lib::commands::WatcherState;
using quillmere_test::FakeApp;
using quillmere_test::TempFolder;

// Changes only the file's mode, not its contents, which is enough to raise a change event for a
// watched file.
void mark(const std::string& path, mode_t mode = 0640) { ::chmod(path.c_str(), mode); }

// The payload must be the caller's text, not a resolved path. It is a JSON string, so the single
// backslash in the file name comes back doubled.
TEST(WatchFile, EventsCarryThePathAsGiven) {
  TempFolder folder;
  const auto doc = folder.write("a b\\é.md", "x");
  const auto before = std::filesystem::current_path();
  std::filesystem::current_path(folder.path());
  FakeApp& app = quillmere_test::lasting_app();
  auto& state = app.state<WatcherState>();
  const auto reply = watch_file(app, state, "./a b\\é.md");
  // The working directory goes back before the file changes, so the watch has to keep working
  // after the relative path stops resolving.
  std::filesystem::current_path(before);
  ASSERT_EQ(reply.body, "null");
  mark(doc);
  const auto events = app.wait_for_events(1, 5s);
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0].name, "file-changed");
  EXPECT_EQ(events[0].payload, "\"./a b\\\\é.md\"");
  EXPECT_EQ(unwatch_file(state).body, "null");
}

TEST(WatchFile, FailureLeavesNothingWatched) {
  TempFolder folder;
  const auto doc = folder.write("a.md", "x");
  FakeApp& app = quillmere_test::lasting_app();
  auto& state = app.state<WatcherState>();
  ASSERT_EQ(watch_file(app, state, doc).body, "null");
  // The call fails while a.md is being watched, and the old watch is not kept: the state ends up
  // with no watcher at all.
  const auto reply = watch_file(app, state, folder.file("missing.md"));
  EXPECT_FALSE(reply.ok);
  EXPECT_EQ(reply.body, "Input watch path is neither a file nor a directory.");
  EXPECT_EQ(state.watcher, nullptr);
  EXPECT_EQ(unwatch_file(state).body, "null");
}

TEST(WatchFile, ReplacingAndUnwatchingStopThePreviousWatch) {
  TempFolder folder;
  const auto a = folder.write("a.md", "x");
  const auto b = folder.write("b.md", "x");
  FakeApp& app = quillmere_test::lasting_app();
  auto& state = app.state<WatcherState>();
  ASSERT_EQ(watch_file(app, state, a).body, "null");
  ASSERT_EQ(watch_file(app, state, a).body, "null");  // the same path again: one watcher
  ASSERT_EQ(watch_file(app, state, b).body, "null");
  // The file watched earlier is changed first, so a watch on it that was still alive could deliver
  // its event ahead of the one for b.
  mark(a);
  mark(b);
  auto events = app.wait_for_events(1, 5s);
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0].payload, "\"" + b + "\"");

  EXPECT_EQ(unwatch_file(state).body, "null");
  // Unwatching with nothing watched succeeds just the same.
  EXPECT_EQ(unwatch_file(state).body, "null");
  EXPECT_EQ(state.watcher, nullptr);
  // Drops the event already received for b, so the wait below can only see new ones.
  app.clear_events();
  mark(b, 0600);
  // Nothing is watched any more; give a late event time to show up.
  EXPECT_TRUE(app.wait_for_events(1, 300ms).empty());
}

TEST(WatchFile, ConcurrentCallsLeaveTheLastOneInForce) {
  TempFolder folder;
  const auto a = folder.write("a.md", "x");
  FakeApp& app = quillmere_test::lasting_app();
  auto& state = app.state<WatcherState>();
  std::vector<std::thread> threads;
  threads.reserve(8);
  // Even numbers watch and odd ones unwatch, four threads of each, all on the same state.
  for (int i = 0; i < 8; ++i)
    threads.emplace_back([&, i] { i % 2 ? unwatch_file(state) : watch_file(app, state, a); });
  // All threads must be done before the last watch is set, or a late unwatch could remove it.
  for (auto& t : threads) t.join();
  // Whatever the order, the state is whole: a watcher that works, or none.
  ASSERT_EQ(watch_file(app, state, a).body, "null");
  mark(a);
  EXPECT_EQ(app.wait_for_events(1, 5s).size(), 1u);
}

}  // namespace
