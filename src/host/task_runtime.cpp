/*
 * Runs queued tasks on detached threads that share one queue and its counters under a single
 * mutex. spawn wakes an idle worker or starts another, and the destructor waits on the worker
 * count because detached threads cannot be joined.
 */
#include "host/task_runtime.h"

#include <algorithm>
#include <cstdio>
#include <thread>

namespace quillmere::host {

TaskRuntime::TaskRuntime(std::size_t core_workers, std::chrono::milliseconds spare_idle_time)
    : core_workers_(core_workers ? core_workers
                                 : std::max<std::size_t>(2, std::thread::hardware_concurrency())),
      spare_idle_time_(spare_idle_time) {}

TaskRuntime::~TaskRuntime() {
  std::unique_lock lock(mutex_);
  stopping_ = true;
  wake_.notify_all();
  all_ended_.wait(lock, [this] { return workers_ == 0; });
}

void TaskRuntime::spawn(std::function<void()> task) {
  std::lock_guard lock(mutex_);
  queue_.push_back(std::move(task));
  // Every queued task beyond the idle workers gets a worker of its own.
  if (idle_ < queue_.size()) {
    // A notified worker counts as idle until it reacquires the lock: with one idle, a second quick
    // spawn sees 1 < 2 and starts a thread.
    ++workers_;
    std::thread([this] { work(); }).detach();
  } else {
    wake_.notify_one();
  }
}

std::size_t TaskRuntime::worker_count() const {
  std::lock_guard lock(mutex_);
  return workers_;
}

void TaskRuntime::work() {
  std::unique_lock lock(mutex_);
  for (;;) {
    if (queue_.empty()) {
      // Checked only once the queue is empty, so queued tasks still run during shutdown.
      if (stopping_) break;
      ++idle_;
      const bool woke =
          wake_.wait_for(lock, spare_idle_time_, [this] { return stopping_ || !queue_.empty(); });
      --idle_;
      if (!woke && workers_ > core_workers_) break;
      continue;
    }
    auto task = std::move(queue_.front());
    queue_.pop_front();
    lock.unlock();
    try {
      task();
    } catch (const std::exception& error) {
      std::fprintf(stderr, "a command task failed: %s\n", error.what());
    } catch (...) {
      std::fprintf(stderr, "a command task failed\n");
    }
    task = nullptr;  // its captures (a reply handle) are released off the lock
    lock.lock();
  }
  // Notifying under the lock keeps the destructor from destroying the condition variable during
  // the call.
  if (--workers_ == 0) all_ended_.notify_all();
}

}  // namespace quillmere::host
