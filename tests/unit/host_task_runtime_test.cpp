// The task runtime: tasks that block (a dialog waiting for the user) never
// keep the others from running.
#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <future>
#include <mutex>

#include "host/task_runtime.h"

namespace {

using quillmere::host::TaskRuntime;

TEST(TaskRuntime, BlockedTasksDoNotStarveLaterOnes) {
  TaskRuntime runtime(/*core_workers=*/1, std::chrono::milliseconds(50));
  std::mutex mutex;
  std::condition_variable released_cv;
  bool released = false;
  std::atomic<int> blocked{0};
  // Four tasks block on a runtime with one core worker, so the fifth task below can run only if
  // the runtime adds workers beyond its core.
  for (int i = 0; i < 4; ++i) {
    runtime.spawn([&] {
      ++blocked;
      std::unique_lock lock(mutex);
      released_cv.wait(lock, [&] { return released; });
    });
  }
  std::promise<void> ran;
  runtime.spawn([&] { ran.set_value(); });
  EXPECT_EQ(ran.get_future().wait_for(std::chrono::seconds(5)), std::future_status::ready);
  EXPECT_EQ(blocked.load(), 4);
  {
    // The flag changes under the mutex, so no task can test it, find it false and then miss the
    // notification before it sleeps.
    std::lock_guard lock(mutex);
    released = true;
  }
  released_cv.notify_all();
}

TEST(TaskRuntime, RunsEveryTaskAndSpareWorkersEnd) {
  std::atomic<int> done{0};
  {
    // The counter is declared outside this block because the tasks write to it and it has to
    // outlive the runtime.
    TaskRuntime runtime(2, std::chrono::milliseconds(20));
    for (int i = 0; i < 200; ++i) runtime.spawn([&] { ++done; });
    // Polls for at most 100 x 20 ms = 2 s, and stops early once all 200 tasks are done and the
    // workers are down to 2.
    for (int i = 0; i < 100 && (done < 200 || runtime.worker_count() > 2); ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    EXPECT_LE(runtime.worker_count(), 2u);
  }
  EXPECT_EQ(done.load(), 200);
}

TEST(TaskRuntime, ATaskThatThrowsDoesNotTakeTheRuntimeDown) {
  TaskRuntime runtime(1);
  // An exception that left a thread's function would call std::terminate and end the whole test
  // program, so the second task also shows that this one was caught.
  runtime.spawn([] { throw std::runtime_error("broken"); });
  std::promise<void> ran;
  runtime.spawn([&] { ran.set_value(); });
  EXPECT_EQ(ran.get_future().wait_for(std::chrono::seconds(5)), std::future_status::ready);
}

}  // namespace
