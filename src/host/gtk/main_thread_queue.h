#pragma once
// One queue of work for the main thread. Replies and events from any thread
// pass through it, so they reach the page in the order they were sent.
#include <atomic>
#include <deque>
#include <functional>
#include <mutex>

#include <glib.h>

namespace quillmere::host::gtk {

class MainThreadQueue {
 public:
  // `context` is the main thread's context (the default one when null).
  explicit MainThreadQueue(GMainContext* context = nullptr);
  ~MainThreadQueue();
  MainThreadQueue(const MainThreadQueue&) = delete;
  MainThreadQueue& operator=(const MainThreadQueue&) = delete;

  // From any thread, the main thread included: `work` always runs later, from
  // the event loop, after everything pushed before it. False once closed.
  bool push(std::function<void()> work);

  // Drops what is queued and refuses what comes later (the loop has ended).
  void close();

 private:
  static gboolean drain(gpointer self);

  GMainContext* context_;
  std::mutex mutex_;
  std::deque<std::function<void()>> queue_;
  GSource* scheduled_ = nullptr;
  bool closed_ = false;
};

}  // namespace quillmere::host::gtk
