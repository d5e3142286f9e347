/*
 * Hands out a ReplyHandle whose callback stores the reply under a mutex and wakes the waiting
 * test, so the reply may come from another thread.
 */
#pragma once
// Captures the one reply of a command call for a test to wait on.
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>

#include "host/command.h"

namespace quillmere_test {

class ReplyProbe {
 public:
  ReplyProbe() : shared_(std::make_shared<Shared>()) {}

  quillmere::host::ReplyHandle handle() {
    // The callback owns a share of the state, so a reply arriving after the probe is gone still
    // writes to live memory.
    return quillmere::host::ReplyHandle([shared = shared_](quillmere::host::CommandReply reply) {
      std::lock_guard lock(shared->mutex);
      ++shared->count;
      shared->reply = std::move(reply);
      shared->arrived.notify_all();
    });
  }

  std::optional<quillmere::host::CommandReply> wait(
      std::chrono::milliseconds timeout = std::chrono::seconds(5)) {
    std::unique_lock lock(shared_->mutex);
    // A reply that came before the wait satisfies the condition at once; a timeout leaves the
    // result empty.
    shared_->arrived.wait_for(lock, timeout, [&] { return shared_->count > 0; });
    return shared_->reply;
  }
  int count() {
    std::lock_guard lock(shared_->mutex);
    return shared_->count;
  }

 private:
  struct Shared {
    std::mutex mutex;
    std::condition_variable arrived;
    int count = 0;
    std::optional<quillmere::host::CommandReply> reply;
  };
  std::shared_ptr<Shared> shared_;
};

}  // namespace quillmere_test
