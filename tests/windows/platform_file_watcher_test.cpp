// The watcher over ReadDirectoryChangesW, as Wine reproduces it.
#include <windows.h>

#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>
#include <utility>

#include "platform/file_watcher.h"
#include "temp_folder.h"
#include "test_runner.h"

namespace {

using quillmere::platform::FileEvent;
using quillmere::platform::FileEventKind;
using quillmere::platform::FileWatcher;
using namespace std::chrono_literals;

// Collects the events of one watcher; outlives it, as the callback may run late.
struct EventLog {
  // Guards events, which the callback fills while the test's thread takes from it.
  std::mutex mutex;
  std::condition_variable arrived;
  std::deque<FileEvent> events;

  // The returned function holds a bare pointer to this log. Each case declares its log before its
  // watcher, so that the watcher is destroyed first.
  FileWatcher::Callback callback() {
    return [this](FileEvent event) {
      std::lock_guard guard(mutex);
      events.push_back(std::move(event));
      arrived.notify_all();
    };
  }

  // The next event, or nothing within `limit`.
  std::optional<FileEvent> next(std::chrono::milliseconds limit = 5000ms) {
    std::unique_lock lock(mutex);
    // The predicate makes an event that is already queued return at once, and keeps a spurious
    // wake-up from reading an empty queue.
    if (!arrived.wait_for(lock, limit, [this] { return !events.empty(); })) return std::nullopt;
    FileEvent event = std::move(events.front());
    events.pop_front();
    return event;
  }

  // Waits for an event of `kind` on `path`, skipping others; false when none comes.
  bool expect(FileEventKind kind, const std::string& path) {
    // The limit applies to each wait and not to the whole search, so a stream of other events
    // prolongs it. Skipped events are consumed and cannot be expected later.
    for (;;) {
      auto event = next();
      if (!event) return false;
      if (event->kind == kind && event->path == path) return true;
    }
  }

  // Lets `quiet` pass and forgets what came.
  std::deque<FileEvent> drain(std::chrono::milliseconds quiet = 700ms) {
    // Sleeps without the lock, so that late callbacks can still add their events before the queue
    // is emptied.
    std::this_thread::sleep_for(quiet);
    std::lock_guard guard(mutex);
    return std::exchange(events, {});
  }
};

// A failed creation is recorded here and gives null, so callers check the pointer before using it.
std::unique_ptr<FileWatcher> make_watcher(EventLog& log) {
  auto created = FileWatcher::create(log.callback());
  if (!created) {
    wintest::fail(__FILE__, __LINE__, "create: " + created.error().text);
    return nullptr;
  }
  return std::move(*created);
}

void append(const std::filesystem::path& file, const std::string& text) {
  // The temporary stream closes at the end of the statement, so the data is written out before the
  // caller starts waiting.
  std::ofstream(file, std::ios::binary | std::ios::app) << text;
}

TEST_CASE(watcher_reports_changes_of_the_watched_file_only) {
  wintest::TempFolder folder;
  folder.write(L"doc.md", "one");
  folder.write(L"other.md", "x");
  EventLog log;
  auto watcher = make_watcher(log);
  REQUIRE(watcher);
  REQUIRE(watcher->watch(folder.text(L"doc.md")));
  const std::string doc = folder.text(L"doc.md");

  // Both neighbours lie in the same folder as the watched file, so their changes must be filtered
  // out by name.
  append(folder.path() / L"other.md", "neighbour");
  folder.write(L"new-neighbour.md", "y");
  CHECK(log.drain().empty());

  append(folder.path() / L"doc.md", " two");
  CHECK(log.expect(FileEventKind::kModify, doc));
  // One write can raise several notifications. Clearing the rest keeps the next expect from being
  // met by an old event.
  log.drain();

  // An editor's save: a new file renamed onto the watched name.
  folder.write(L"doc.md.tmp", "three");
  // Replacing the file must show as a change of doc.md, although the system sees a rename.
  REQUIRE(::MoveFileExW((folder.path() / L"doc.md.tmp").c_str(),
                        (folder.path() / L"doc.md").c_str(), MOVEFILE_REPLACE_EXISTING));
  CHECK(log.expect(FileEventKind::kModify, doc));
  log.drain();

  // Still watched after the replacement: the folder is what is watched.
  append(folder.path() / L"doc.md", " four");
  CHECK(log.expect(FileEventKind::kModify, doc));
  log.drain();

  // Deleting the file does not end the watch: the same watcher must report it again when the name
  // comes back.
  REQUIRE(::DeleteFileW((folder.path() / L"doc.md").c_str()));
  CHECK(log.expect(FileEventKind::kRemove, doc));
  folder.write(L"doc.md", "again");
  CHECK(log.expect(FileEventKind::kCreate, doc));
}

TEST_CASE(watcher_of_a_folder_reports_its_entries) {
  wintest::TempFolder folder;
  EventLog log;
  auto watcher = make_watcher(log);
  REQUIRE(watcher);
  REQUIRE(watcher->watch(folder.text()));
  folder.write(L"entry.md", "x");
  CHECK(log.expect(FileEventKind::kCreate, folder.text(L"entry.md")));
}

TEST_CASE(watcher_refuses_a_path_that_names_nothing) {
  wintest::TempFolder folder;
  EventLog log;
  auto watcher = make_watcher(log);
  REQUIRE(watcher);
  const auto refused = watcher->watch(folder.text(L"missing.md"));
  REQUIRE(!refused);
  CHECK_EQ(refused.error().text,
           std::string("Input watch path is neither a file nor a directory."));
}

TEST_CASE(watcher_takes_relative_paths_against_the_current_directory) {
  wintest::TempFolder folder;
  folder.write(L"rel.md", "x");
  EventLog log;
  auto watcher = make_watcher(log);
  REQUIRE(watcher);
  ::SetCurrentDirectoryW(folder.path().c_str());
  const auto answer = watcher->watch("rel.md");
  ::SetCurrentDirectoryW(folder.path().parent_path().c_str());
  // The current directory is restored before the answer is checked, since Windows will not remove
  // a folder that is a process's current directory. The event below must still carry the full
  // path, so the relative one has to be resolved during the call to watch.
  REQUIRE(answer);
  append(folder.path() / L"rel.md", "y");
  CHECK(log.expect(FileEventKind::kModify, folder.text(L"rel.md")));
}

TEST_CASE(a_dropped_watcher_reports_nothing_more) {
  wintest::TempFolder folder;
  folder.write(L"doc.md", "x");
  EventLog log;
  auto watcher = make_watcher(log);
  REQUIRE(watcher);
  REQUIRE(watcher->watch(folder.text(L"doc.md")));
  watcher.reset();
  // Leaves time for anything still under way after the reset. The log is still alive, so a late
  // callback would be recorded and fail the check below.
  std::this_thread::sleep_for(300ms);
  append(folder.path() / L"doc.md", "y");
  CHECK(log.drain().empty());
}

}  // namespace
