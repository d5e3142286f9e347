#pragma once
// A one-shot hand-over of the dialog's choice from the main thread to the
// waiting command task.
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

namespace quillmere_lib::commands {

class PickedFileChannel {
 public:
  using Picked = std::optional<std::string>;

  PickedFileChannel();

  // The sending end as the dialog's completion callback. It may be copied;
  // when every copy is gone without a call the channel closes, and receive()
  // gives nothing.
  std::function<void(Picked)> sender();

  // Waits without a time limit for the choice or for the channel to close;
  // nothing in both "no file" cases.
  Picked receive();

 private:
  struct Shared {
    std::mutex mutex;
    std::condition_variable arrived;
    bool done = false;
    Picked value;
    void settle(Picked picked);
  };
  struct SendingEnd;
  std::shared_ptr<Shared> shared_;
  bool sender_made_ = false;
};

}  // namespace quillmere_lib::commands
