/*
 * Gathers work from pushing threads into batches that run on the context's loop. The first push
 * after a drain attaches a source, later ones only join the queue, and drain takes it whole; no
 * work runs under the mutex.
 */
#include "host/gtk/main_thread_queue.h"

namespace quillmere::host::gtk {

MainThreadQueue::MainThreadQueue(GMainContext* context)
    : context_(context ? g_main_context_ref(context)
                       : g_main_context_ref(g_main_context_default())) {}

MainThreadQueue::~MainThreadQueue() {
  close();
  g_main_context_unref(context_);
}

bool MainThreadQueue::push(std::function<void()> work) {
  std::lock_guard lock(mutex_);
  if (closed_) return false;
  queue_.push_back(std::move(work));
  if (!scheduled_) {
    // An idle source of its own, never run in place: a push from inside a
    // handler must not re-enter it.
    scheduled_ = g_idle_source_new();
    g_source_set_priority(scheduled_, G_PRIORITY_DEFAULT);
    g_source_set_callback(scheduled_, &MainThreadQueue::drain, this, nullptr);
    g_source_attach(scheduled_, context_);
  }
  return true;
}

void MainThreadQueue::close() {
  // Outlives the lock below, so a captured object's destructor may call push without deadlock.
  std::deque<std::function<void()>> dropped;
  {
    std::lock_guard lock(mutex_);
    closed_ = true;
    dropped.swap(queue_);
    if (scheduled_) {
      g_source_destroy(scheduled_);
      g_source_unref(scheduled_);
      scheduled_ = nullptr;
    }
  }
}

gboolean MainThreadQueue::drain(gpointer data) {
  auto* self = static_cast<MainThreadQueue*>(data);
  std::deque<std::function<void()>> batch;
  {
    std::lock_guard lock(self->mutex_);
    batch.swap(self->queue_);
    g_source_unref(self->scheduled_);
    self->scheduled_ = nullptr;
  }
  // The lock is free here, so work may push again, which schedules a new source. A batch already
  // taken runs to its end even after close.
  for (auto& work : batch) work();
  return G_SOURCE_REMOVE;
}

}  // namespace quillmere::host::gtk
