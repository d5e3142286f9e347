// Replies and events from any thread reach the main thread in the order sent.
#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "host/gtk/main_thread_queue.h"

namespace {

using quillmere::host::gtk::MainThreadQueue;

TEST(MainThreadQueue, RunsOnTheLoopInOrderAndNeverInPlace) {
  // A private context keeps other sources of the process out of the iterations below.
  GMainContext* context = g_main_context_new();
  g_main_context_push_thread_default(context);
  std::vector<int> seen;
  {
    // The inner scope destroys the queue before its context is released.
    MainThreadQueue queue(context);
    bool ran_in_place = true;
    queue.push([&] { seen.push_back(0); });
    ran_in_place = !seen.empty();
    EXPECT_FALSE(ran_in_place);

    // Work queued from inside queued work runs after what was there already.
    queue.push([&] {
      // Task 1 runs while 2 is already waiting, so the 3 it pushes lands behind 2 and the order
      // seen is 0, 1, 2, 3.
      seen.push_back(1);
      queue.push([&] { seen.push_back(3); });
    });
    queue.push([&] { seen.push_back(2); });
    while (seen.size() < 4) g_main_context_iteration(context, TRUE);
    EXPECT_EQ(seen, (std::vector<int>{0, 1, 2, 3}));
  }
  g_main_context_pop_thread_default(context);
  g_main_context_unref(context);
}

TEST(MainThreadQueue, KeepsEachThreadsOrderAndRefusesOnceClosed) {
  GMainContext* context = g_main_context_new();
  MainThreadQueue queue(context);
  constexpr int kThreads = 4, kEach = 500;
  constexpr std::size_t kTotal = std::size_t{kThreads} * kEach;
  std::vector<std::vector<int>> seen(kThreads);
  const auto loop_thread = std::this_thread::get_id();
  // This flag and the vectors in seen need no lock, because the queued work that writes them is
  // expected to run on the loop thread, which also reads them.
  bool all_on_loop = true;
  std::vector<std::thread> senders;
  senders.reserve(kThreads);
  for (int t = 0; t < kThreads; ++t) {
    // t is copied because the loop goes on changing it while the threads run.
    senders.emplace_back([&, t] {
      for (int i = 0; i < kEach; ++i) {
        queue.push([&, t, i] {
          all_on_loop = all_on_loop && std::this_thread::get_id() == loop_thread;
          seen[t].push_back(i);
        });
      }
    });
  }
  auto total = [&] {
    std::size_t n = 0;
    for (const auto& s : seen) n += s.size();
    return n;
  };
  while (total() < kTotal) g_main_context_iteration(context, FALSE);
  for (auto& sender : senders) sender.join();
  while (total() < kTotal) g_main_context_iteration(context, TRUE);
  EXPECT_TRUE(all_on_loop);
  // Only the order within one sender is checked; how the four interleave is left open.
  for (const auto& s : seen) {
    ASSERT_EQ(s.size(), static_cast<std::size_t>(kEach));
    for (int i = 0; i < kEach; ++i) ASSERT_EQ(s[i], i);
  }
  queue.close();
  // After close() a push reports false, which tells the sender that its work will not run.
  EXPECT_FALSE(queue.push([] {}));
  g_main_context_unref(context);
}

}  // namespace
