// Command routing: which names are taken, where they run, and what a task
// answers.
#include <gtest/gtest.h>

#include <stdlib.h>

#include <filesystem>
#include <fstream>

#include "lib/dispatch.h"
#include "support/fake_app.h"
#include "support/reply_probe.h"
#include "support/temp_folder.h"

namespace {

using quillmere::host::CommandRequest;
using quillmere_test::FakeApp;
using quillmere_test::ReplyProbe;

// Builds a request as if it came from the window labelled "main". The reply handle belongs to the
// given probe, so the test can count the answers and read them after the request has been
// dispatched.
CommandRequest request(std::string name, nlohmann::json args, ReplyProbe& probe) {
  CommandRequest r;
  r.name = std::move(name);
  r.args = std::move(args);
  r.window_label = "main";
  r.reply = probe.handle();
  return r;
}

// The registration writes the user's data and config folders: keep them in
// temporary ones.
class Dispatch : public ::testing::Test {
 protected:
  // The three arrays run in step: entry i holds a variable's name, its temporary folder and its
  // old value. An entry of saved_ stays empty when the variable was not set.
  void SetUp() override {
    for (std::size_t i = 0; i < 2; ++i) {
      // The value is copied into a string before setenv runs, because the pointer from getenv may
      // no longer be valid after the variable is changed.
      if (const char* old = std::getenv(names_[i])) saved_[i] = old;
      ::setenv(names_[i], folders_[i].path().c_str(), 1);
    }
  }
  // Tells a variable that was set to an empty text from one that was not set at all, and removes
  // the latter again. This also undoes a test's own change to either variable.
  void TearDown() override {
    for (std::size_t i = 0; i < 2; ++i) {
      if (saved_[i])
        ::setenv(names_[i], saved_[i]->c_str(), 1);
      else
        ::unsetenv(names_[i]);
    }
  }

  std::string data_folder() const { return folders_[0].path().string(); }

 private:
  const char* names_[2] = {"XDG_DATA_HOME", "XDG_CONFIG_HOME"};
  quillmere_test::TempFolder folders_[2];
  std::optional<std::string> saved_[2];
};

// Whether a name is taken and whether it starts a task are separate answers:
// open_default_apps_settings is taken but spawns nothing.
TEST_F(Dispatch, TakesExactlyTheSixNames) {
  // Names must match whole and in the same letter case. The last entry has 10 bytes, the 9 letters
  // of read_file and a zero byte; a comparison that stopped at the zero would wrongly take it.
  const struct {
    std::string name;
    bool taken;
    bool task;
  } cases[] = {
      {"read_file", true, true},
      {"watch_file", true, true},
      {"unwatch_file", true, true},
      {"open_file_dialog", true, true},
      {"get_initial_file", true, true},
      {"open_default_apps_settings", true, false},
      {"Read_file", false, false},
      {"read_file ", false, false},
      {"read_fil", false, false},
      {"READ_FILE", false, false},
      {"open_file_dialoG", false, false},
      {"get_initial_filE", false, false},
      {"plugin:store|load", false, false},
      {"", false, false},
      {std::string("read_file\0", 10), false, false},
  };
  for (const auto& c : cases) {
    // Each case gets its own application, so the number of spawned tasks starts from zero.
    FakeApp app;
    app.fake_dialogs().behaviour = quillmere_test::FakeDialogs::Behaviour::kDrop;
    ReplyProbe probe;
    auto r = request(c.name, nlohmann::json::object(), probe);
    EXPECT_EQ(quillmere_lib::dispatch_command(app, r), c.taken) << c.name;
    EXPECT_EQ(app.spawned(), c.task ? 1 : 0) << c.name;
    // A name left to the host is left untouched: the host still answers it.
    if (!c.taken) {
      // The request is passed as an lvalue, so a dispatcher that moved the name or the reply out
      // before deciding would be noticed here.
      EXPECT_EQ(r.name, c.name);
      EXPECT_TRUE(static_cast<bool>(r.reply)) << c.name;
    }
  }
}

// The arguments lack the required path, yet dispatch still returns true: the missing key is
// reported through the reply, once the task runs.
TEST_F(Dispatch, TaskReadsTheArgumentsNotTheDispatcher) {
  FakeApp app;
  ReplyProbe probe;
  auto r = request("read_file", nlohmann::json::object(), probe);
  ASSERT_TRUE(quillmere_lib::dispatch_command(app, r));
  // Nothing answered yet on the dispatching thread: the task has not run.
  EXPECT_EQ(probe.count(), 0);
  app.wait_for_tasks();
  const auto reply = probe.wait();
  ASSERT_TRUE(reply);
  EXPECT_FALSE(reply->ok);
  EXPECT_EQ(
      reply->body,
      "invalid args `path` for command `read_file`: command read_file missing required key path");
  // Checked again at the end: a failure must be answered once, not followed by a second reply.
  EXPECT_EQ(probe.count(), 1);
}

TEST_F(Dispatch, DefaultAppsSettingsAnswersAtOnceAndIgnoresArguments) {
  FakeApp app;
  ReplyProbe probe;
  // The JSON library reads a braced list of pairs that start with a string as an object, here
  // {"path": 5, "other": true}. A command that parsed path as text would fail on the 5.
  auto r = request("open_default_apps_settings", {{"path", 5}, {"other", true}}, probe);
  ASSERT_TRUE(quillmere_lib::dispatch_command(app, r));
  EXPECT_EQ(app.spawned(), 0);
  // Answered before dispatch returned, on this thread.
  ASSERT_EQ(probe.count(), 1);
  const auto reply = probe.wait();
  ASSERT_TRUE(reply->ok) << reply->body;
  // Bodies are JSON text, so a success without a value arrives as the word null.
  EXPECT_EQ(reply->body, "null");
  // The registration did run: the desktop entry is in the user's data folder.
  EXPECT_TRUE(std::filesystem::is_regular_file(
      std::filesystem::path(data_folder()) / "applications" / "com.quillmere.app.desktop"));
}

TEST_F(Dispatch, DefaultAppsSettingsAnswersAFailedStepAsAFailure) {
  // A file where the configuration folder should be: mimeapps.list cannot be read.
  const std::string blocker = data_folder() + "/not-a-folder";
  // The unnamed stream closes at the end of this statement, so the file is on disk before the
  // command runs. Opening a path beneath a regular file fails with ENOTDIR, which is error 20 on
  // Linux.
  std::ofstream(blocker) << "x";
  ::setenv("XDG_CONFIG_HOME", blocker.c_str(), 1);
  FakeApp app;
  ReplyProbe probe;
  auto r = request("open_default_apps_settings", nlohmann::json::object(), probe);
  ASSERT_TRUE(quillmere_lib::dispatch_command(app, r));
  ASSERT_EQ(probe.count(), 1);
  const auto reply = probe.wait();
  EXPECT_FALSE(reply->ok);
  EXPECT_EQ(reply->body, "read mimeapps.list: Not a directory (os error 20)");
}

// One command gets an array instead of an object, the other a null path. Both still succeed, so
// neither looks at what was sent.
TEST_F(Dispatch, CommandsWithoutPageArgumentsIgnoreWhateverIsSent) {
  FakeApp app;
  {
    // The lock ends with this block. Held any longer, it would keep a task that needs the same
    // mutex from finishing, and the wait below would hang.
    std::lock_guard lock(app.state<quillmere_lib::commands::InitialFileState>().mutex);
    app.state<quillmere_lib::commands::InitialFileState>().path = "start.md";
  }
  ReplyProbe initial, unwatch;
  auto a = request("get_initial_file", nlohmann::json::array({1, 2}), initial);
  auto b = request("unwatch_file", {{"path", nullptr}}, unwatch);
  quillmere_lib::dispatch_command(app, a);
  quillmere_lib::dispatch_command(app, b);
  app.wait_for_tasks();
  EXPECT_EQ(initial.wait()->body, "\"start.md\"");
  EXPECT_EQ(unwatch.wait()->body, "null");
}

}  // namespace
