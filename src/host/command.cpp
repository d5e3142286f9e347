/*
 * Keeps the promise of one answer per call: a non-empty sink means that the call is still open.
 */
#include "host/command.h"

#include "host/json_text.h"

namespace quillmere::host {

std::string CommandReply::json_value() const {
  if (is_text) return json::string(body);
  return body.empty() ? std::string(json::kNull) : body;
}

ReplyHandle::ReplyHandle(Sink sink) : sink_(std::move(sink)) {}

// A moved-from std::function may still hold its target, so it is cleared; otherwise the source's
// destructor could answer too.
ReplyHandle::ReplyHandle(ReplyHandle&& other) noexcept : sink_(std::move(other.sink_)) {
  other.sink_ = nullptr;
}

ReplyHandle& ReplyHandle::operator=(ReplyHandle&& other) noexcept {
  if (this != &other) {
    if (sink_) reply(CommandReply::failure("the command ended without an answer"));
    sink_ = std::move(other.sink_);
    other.sink_ = nullptr;
  }
  return *this;
}

ReplyHandle::~ReplyHandle() {
  if (sink_) reply(CommandReply::failure("the command ended without an answer"));
}

void ReplyHandle::reply(CommandReply answer) {
  if (!sink_) return;
  // The sink is taken out before it runs, so a nested reply finds the handle already spent.
  Sink sink = std::move(sink_);
  sink_ = nullptr;
  sink(std::move(answer));
}

}  // namespace quillmere::host
