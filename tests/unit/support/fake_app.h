#pragma once
// A small ApplicationHandle for exercising the command bodies without a
// window: tasks and main-thread work run on threads of their own, events
// and window requests are recorded.
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "commands/states.h"
#include "config/build_app_context.h"
#include "host/app_handle.h"
#include "host/dialog_service.h"

namespace quillmere_test {

struct RecordedEvent {
  std::string name;
  std::string payload;
};

class FakeWindow : public quillmere::host::WindowHandle {
 public:
  explicit FakeWindow(std::vector<std::string>& log) : log_(log) {}
  void unminimize() override { log_.push_back("unminimize"); }
  void set_focus() override { log_.push_back("set_focus"); }

 private:
  std::vector<std::string>& log_;
};

// Answers each pick with what the test queued, or keeps the callback unused.
class FakeDialogs : public quillmere::host::DialogService {
 public:
  enum class Behaviour { kAnswer, kDrop };
  Behaviour behaviour = Behaviour::kAnswer;
  std::optional<std::string> answer;
  std::vector<std::vector<quillmere::host::FileFilter>> requests;

  void pick_file(std::vector<quillmere::host::FileFilter> filters,
                 std::function<void(std::optional<std::string>)> done) override {
    requests.push_back(filters);
    if (behaviour == Behaviour::kDrop) return;  // `done` released uncalled
    std::thread([done = std::move(done), answer = answer] { done(answer); }).detach();
  }
};

class FakeApp : public quillmere::host::ApplicationHandle {
 public:
  FakeApp() {
    states_.manage<quillmere_lib::commands::WatcherState>();
    states_.manage<quillmere_lib::commands::InitialFileState>();
  }
  ~FakeApp() override { wait_for_tasks(); }

  quillmere::host::StateManager& states() override { return states_; }

  bool emit_event(std::string_view name, std::string payload_json) override {
    std::lock_guard lock(mutex_);
    events_.push_back({std::string(name), std::move(payload_json)});
    changed_.notify_all();
    return true;
  }

  quillmere::host::WindowHandle* find_window(std::string_view label) override {
    window_log.push_back("find_window " + std::string(label));
    return has_main_window && label == "main" ? &window_ : nullptr;
  }

  // Tasks wait until the test runs them, so that a test can look at what
  // happened before any task ran.
  void spawn_task(std::function<void()> work) override {
    std::lock_guard lock(mutex_);
    ++spawned_;
    pending_.push_back(std::move(work));
  }

  void run_on_main(std::function<void()> work) override { work(); }
  quillmere::host::DialogService& dialogs() override { return dialogs_; }
  const std::vector<std::string>& arguments() override { return arguments_; }
  const quillmere::host::PermissionAuthority& permissions() override { return permissions_; }
  const quillmere::host::AppConfig& config() override { return config_; }

  void set_arguments(std::vector<std::string> args) { arguments_ = std::move(args); }
  FakeDialogs& fake_dialogs() { return dialogs_; }
  int spawned() {
    std::lock_guard lock(mutex_);
    return spawned_;
  }
  // Runs every queued task on a thread of its own and waits for them all.
  void wait_for_tasks() {
    std::vector<std::function<void()>> pending;
    {
      std::lock_guard lock(mutex_);
      pending.swap(pending_);
    }
    std::vector<std::thread> threads;
    threads.reserve(pending.size());
    for (auto& work : pending) threads.emplace_back(std::move(work));
    for (auto& thread : threads) thread.join();
  }

  std::vector<RecordedEvent> events() {
    std::lock_guard lock(mutex_);
    return events_;
  }
  void clear_events() {
    std::lock_guard lock(mutex_);
    events_.clear();
  }
  // Waits until at least `count` events arrived or `timeout` passed.
  std::vector<RecordedEvent> wait_for_events(std::size_t count, std::chrono::milliseconds timeout) {
    std::unique_lock lock(mutex_);
    changed_.wait_for(lock, timeout, [&] { return events_.size() >= count; });
    return events_;
  }

  bool has_main_window = true;
  std::vector<std::string> window_log;

 private:
  quillmere::host::StateManager states_;
  quillmere::host::PermissionAuthority permissions_ = quillmere::config::permission_authority();
  FakeDialogs dialogs_;
  FakeWindow window_{window_log};
  std::vector<std::string> arguments_{"quillmere"};
  quillmere::host::AppConfig config_ = quillmere::config::build_app_context({}).config;
  std::mutex mutex_;
  std::condition_variable changed_;
  std::vector<RecordedEvent> events_;
  std::vector<std::function<void()>> pending_;
  int spawned_ = 0;
};

// For tests with a real watcher: a dropped watcher's thread may still call
// back after the drop, so, like the program's own application handle, this
// one is never destroyed.
inline FakeApp& lasting_app() { return *new FakeApp; }

}  // namespace quillmere_test
