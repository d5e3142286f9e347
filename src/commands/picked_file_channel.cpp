#include "commands/picked_file_channel.h"

namespace quillmere_lib::commands {

void PickedFileChannel::Shared::settle(Picked picked) {
  {
    std::lock_guard lock(mutex);
    if (done) return;
    done = true;
    value = std::move(picked);
  }
  arrived.notify_all();
}

// Closes the channel when the last copy of the callback is released.
struct PickedFileChannel::SendingEnd {
  explicit SendingEnd(std::shared_ptr<Shared> s) : shared(std::move(s)) {}
  SendingEnd(const SendingEnd&) = delete;
  SendingEnd& operator=(const SendingEnd&) = delete;
  ~SendingEnd() { shared->settle(std::nullopt); }
  std::shared_ptr<Shared> shared;
};

PickedFileChannel::PickedFileChannel() : shared_(std::make_shared<Shared>()) {}

std::function<void(PickedFileChannel::Picked)> PickedFileChannel::sender() {
  sender_made_ = true;
  auto end = std::make_shared<SendingEnd>(shared_);
  return [end](Picked picked) { end->shared->settle(std::move(picked)); };
}

PickedFileChannel::Picked PickedFileChannel::receive() {
  // No sending end was ever made: nothing can arrive.
  if (!sender_made_) return std::nullopt;
  std::unique_lock lock(shared_->mutex);
  shared_->arrived.wait(lock, [&] { return shared_->done; });
  return std::move(shared_->value);
}

}  // namespace quillmere_lib::commands
