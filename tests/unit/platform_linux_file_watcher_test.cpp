// The inotify watcher on a real temporary folder, changed the ways editors
// save files.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <mutex>

#include "platform/file_watcher.h"
#include "support/result_outcome.h"
#include "support/temp_folder.h"

namespace {

using namespace std::chrono_literals;
using quillmere::platform::FileEvent;
using quillmere::platform::FileEventKind;
using quillmere::platform::FileWatcher;
using quillmere_test::outcome;
using quillmere_test::TempFolder;

struct Recorder {
  std::mutex mutex;
  std::condition_variable changed;
  std::vector<FileEvent> events;

  void record(FileEvent e) {
    std::lock_guard lock(mutex);
    events.push_back(std::move(e));
    changed.notify_all();
  }
  // Waits until an event of `kind` arrived; returns everything so far.
  std::vector<FileEvent> wait_for(FileEventKind kind, std::chrono::milliseconds timeout = 5s) {
    std::unique_lock lock(mutex);
    changed.wait_for(lock, timeout, [&] {
      return std::any_of(events.begin(), events.end(), [&](auto& e) { return e.kind == kind; });
    });
    return events;
  }
  void clear() {
    std::lock_guard lock(mutex);
    events.clear();
  }
};

// The callback shares the recorder: a dropped watcher's thread may still
// call it after the test is over.
std::unique_ptr<FileWatcher> make_watcher(const std::shared_ptr<Recorder>& recorder) {
  auto created = FileWatcher::create([recorder](FileEvent e) { recorder->record(std::move(e)); });
  if (!created) {
    ADD_FAILURE() << created.error().text;
    return nullptr;
  }
  return std::move(*created);
}

std::vector<FileEventKind> kinds(const std::vector<FileEvent>& events) {
  std::vector<FileEventKind> out;
  out.reserve(events.size());
  for (const auto& e : events) out.push_back(e.kind);
  return out;
}

bool has(const std::vector<FileEvent>& events, FileEventKind kind) {
  return std::any_of(events.begin(), events.end(), [&](auto& e) { return e.kind == kind; });
}

// chmod gives exactly one attribute change: a marker that everything before
// it has been delivered.
void mark(const std::string& path) { ::chmod(path.c_str(), 0640); }

class WatchedFile : public ::testing::Test {
 protected:
  void SetUp() override {
    doc = folder.write("doc.md", "# One\n");
    watcher = make_watcher(recorder);
    ASSERT_EQ(outcome(watcher->watch(doc)), "ok");
  }
  // Every event reports the watched file's own path.
  void expect_only_doc(const std::vector<FileEvent>& events) {
    for (const auto& e : events) EXPECT_EQ(e.path, doc);
  }

  TempFolder folder;
  std::string doc;
  std::shared_ptr<Recorder> recorder = std::make_shared<Recorder>();
  std::unique_ptr<FileWatcher> watcher;
};

TEST_F(WatchedFile, WriteInPlace) {
  std::ofstream(doc, std::ios::trunc) << "# Two\n";
  const auto events = recorder->wait_for(FileEventKind::kModify);
  EXPECT_TRUE(has(events, FileEventKind::kModify));
  expect_only_doc(events);
}

TEST_F(WatchedFile, WriteTemporaryFileAndRenameOver) {
  const auto temp = folder.write("doc.md.tmp~", "# Two\n");
  std::filesystem::rename(temp, doc);
  const auto events = recorder->wait_for(FileEventKind::kModify);
  // The temporary file's own writes do not pass; the rename onto the path does.
  EXPECT_EQ(kinds(events), std::vector<FileEventKind>{FileEventKind::kModify});
  expect_only_doc(events);
  // The folder is what is watched: the new file is still watched.
  recorder->clear();
  mark(doc);
  EXPECT_TRUE(has(recorder->wait_for(FileEventKind::kModify), FileEventKind::kModify));
}

TEST_F(WatchedFile, RenameAwayThenWriteNew) {
  std::filesystem::rename(doc, doc + ".bak");
  folder.write("doc.md", "# Two\n");
  const auto events = recorder->wait_for(FileEventKind::kCreate);
  ASSERT_FALSE(events.empty());
  EXPECT_EQ(events.front().kind, FileEventKind::kModify);  // renamed away from the path
  EXPECT_TRUE(has(events, FileEventKind::kCreate));
  expect_only_doc(events);
}

TEST_F(WatchedFile, DeleteThenRecreate) {
  std::filesystem::remove(doc);
  folder.write("doc.md", "# Back\n");
  const auto events = recorder->wait_for(FileEventKind::kCreate);
  ASSERT_GE(events.size(), 2u);
  // Removal is reported as such, and nothing else comes before the new file.
  EXPECT_EQ(events[0].kind, FileEventKind::kRemove);
  EXPECT_EQ(events[1].kind, FileEventKind::kCreate);
  expect_only_doc(events);
}

TEST_F(WatchedFile, TouchAndChmod) {
  ::utimensat(AT_FDCWD, doc.c_str(), nullptr, 0);
  EXPECT_EQ(kinds(recorder->wait_for(FileEventKind::kModify)),
            std::vector<FileEventKind>{FileEventKind::kModify});
  recorder->clear();
  ::chmod(doc.c_str(), 0600);
  EXPECT_EQ(kinds(recorder->wait_for(FileEventKind::kModify)),
            std::vector<FileEventKind>{FileEventKind::kModify});
}

TEST_F(WatchedFile, NeighbourChangesPassNothing) {
  const auto other = folder.write("other.md", "x");
  std::ofstream(other, std::ios::app) << "y";
  std::filesystem::rename(other, folder.file("third.md"));
  std::filesystem::remove(folder.file("third.md"));
  std::filesystem::create_directory(folder.file("sub"));
  folder.write("sub/doc.md", "nested namesake");
  // A file differing only in letter case is another file.
  folder.write("DOC.md", "x");
  mark(doc);
  const auto events = recorder->wait_for(FileEventKind::kModify);
  EXPECT_EQ(kinds(events), std::vector<FileEventKind>{FileEventKind::kModify});
  expect_only_doc(events);
}

TEST(FileWatcher, RelativePathIsResolvedWhenTheWatchIsSetUp) {
  TempFolder folder;
  const auto doc = folder.write("rel.md", "x");
  const auto before = std::filesystem::current_path();
  std::filesystem::current_path(folder.path());
  std::shared_ptr<Recorder> recorder = std::make_shared<Recorder>();
  auto watcher = make_watcher(recorder);
  const auto watched = watcher->watch("rel.md");
  std::filesystem::current_path(before);  // later changes of the folder do not matter
  ASSERT_EQ(outcome(watched), "ok");
  mark(doc);
  const auto events = recorder->wait_for(FileEventKind::kModify);
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(std::filesystem::path(events[0].path), folder.path() / "rel.md");
}

// The path is compared part by part: a doubled slash or a "." part names the
// same file, so its changes still pass.
TEST(FileWatcher, SpellingsOfTheSamePathMatchPartByPart) {
  TempFolder folder;
  std::filesystem::create_directory(folder.file("sub"));
  const auto doc = folder.write("sub/doc.md", "x");
  const auto base = folder.path().string();
  const std::string spellings[] = {base + "//sub/doc.md", base + "/sub//doc.md",
                                   base + "/./sub/./doc.md", base + "/sub/.//doc.md"};
  for (const auto& spelling : spellings) {
    std::shared_ptr<Recorder> recorder = std::make_shared<Recorder>();
    auto watcher = make_watcher(recorder);
    ASSERT_EQ(outcome(watcher->watch(spelling)), "ok") << spelling;
    mark(doc);
    EXPECT_EQ(kinds(recorder->wait_for(FileEventKind::kModify)),
              std::vector<FileEventKind>{FileEventKind::kModify})
        << spelling;
    ::chmod(doc.c_str(), 0600);  // the next spelling's mark is a change again
  }
}

TEST(FileWatcher, FolderPassesItsEntriesButNotDeeper) {
  TempFolder folder;
  std::filesystem::create_directory(folder.file("sub"));
  std::shared_ptr<Recorder> recorder = std::make_shared<Recorder>();
  auto watcher = make_watcher(recorder);
  ASSERT_EQ(outcome(watcher->watch(folder.path().string())), "ok");
  folder.write("sub/deep.md", "x");  // inside a subfolder: not reported
  folder.write("a.md", "x");
  const auto events = recorder->wait_for(FileEventKind::kCreate);
  ASSERT_FALSE(events.empty());
  EXPECT_EQ(events[0].kind, FileEventKind::kCreate);
  EXPECT_EQ(events[0].path, folder.file("a.md"));
}

TEST(FileWatcher, PathsThatCannotBeWatched) {
  TempFolder folder;
  const auto fifo = folder.file("pipe");
  ::mkfifo(fifo.c_str(), 0600);
  const std::string paths[] = {folder.file("missing.md"), folder.file("missing/a.md"), fifo,
                               "/dev/null"};
  for (const auto& path : paths) {
    std::shared_ptr<Recorder> recorder = std::make_shared<Recorder>();
    auto watcher = make_watcher(recorder);
    EXPECT_EQ(outcome(watcher->watch(path)), "Input watch path is neither a file nor a directory.")
        << path;
  }
}

TEST(FileWatcher, DroppingDoesNotWaitForARunningCallback) {
  TempFolder folder;
  const auto doc = folder.write("doc.md", "x");
  struct Gate {
    std::mutex mutex;
    std::condition_variable cv;
    bool entered = false, release = false, finished = false;
  };
  auto gate = std::make_shared<Gate>();
  auto created = FileWatcher::create([gate](const FileEvent&) {
    std::unique_lock lock(gate->mutex);
    gate->entered = true;
    gate->cv.notify_all();
    gate->cv.wait(lock, [&] { return gate->release; });
    gate->finished = true;
    gate->cv.notify_all();
  });
  ASSERT_TRUE(created);
  auto watcher = std::move(*created);
  ASSERT_EQ(outcome(watcher->watch(doc)), "ok");
  mark(doc);
  {
    std::unique_lock lock(gate->mutex);
    ASSERT_TRUE(gate->cv.wait_for(lock, 5s, [&] { return gate->entered; }));
  }
  // The callback is blocked: were the drop to wait for it, this would hang.
  watcher.reset();
  std::unique_lock lock(gate->mutex);
  EXPECT_FALSE(gate->finished);
  gate->release = true;
  gate->cv.notify_all();
  EXPECT_TRUE(gate->cv.wait_for(lock, 5s, [&] { return gate->finished; }));
}

}  // namespace
