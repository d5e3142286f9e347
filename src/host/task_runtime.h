#pragma once
// The worker threads that command tasks run on. A task may block for long (a
// dialog waiting for the user): whenever no worker is idle the pool grows, so
// a blocked task never holds up the others. Workers beyond the core count end
// after a while without work.
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>

namespace quillmere::host {

class TaskRuntime {
 public:
  explicit TaskRuntime(std::size_t core_workers = 0,  // 0: one per processor, at least 2
                       std::chrono::milliseconds spare_idle_time = std::chrono::seconds(30));
  // Waits for the queued and running tasks to finish.
  ~TaskRuntime();
  TaskRuntime(const TaskRuntime&) = delete;
  TaskRuntime& operator=(const TaskRuntime&) = delete;

  // Queues `task`; returns at once. From any thread.
  void spawn(std::function<void()> task);

  std::size_t worker_count() const;

 private:
  void work();

  const std::size_t core_workers_;
  const std::chrono::milliseconds spare_idle_time_;
  mutable std::mutex mutex_;
  std::condition_variable wake_;
  std::condition_variable all_ended_;
  std::deque<std::function<void()>> queue_;
  std::size_t workers_ = 0;
  std::size_t idle_ = 0;
  bool stopping_ = false;
};

}  // namespace quillmere::host
