#pragma once
// One call of the page to a native command, and its answer.
#include <functional>
#include <memory>
#include <string>

#include <nlohmann/json.hpp>

#include "platform/result.h"

namespace quillmere::host {

// Success carries JSON text (already written, see json_text.h), or, for an
// answer that is one string, that string itself (`is_text`): a document's text
// then reaches the page without being written as JSON and read back. Failure
// carries the message string the page's promise is rejected with.
struct CommandReply {
  bool ok = true;
  std::string body;
  bool is_text = false;
  // The text was found valid UTF-8 already (a file read checks it): the
  // bridge does not go over the whole document a second time.
  bool text_is_utf8 = false;

  static CommandReply success(std::string json_text) { return {true, std::move(json_text)}; }
  static CommandReply success_text(std::string text) { return {true, std::move(text), true}; }
  static CommandReply success_utf8_text(std::string text) {
    return {true, std::move(text), true, true};
  }
  static CommandReply failure(std::string message) { return {false, std::move(message)}; }
  static CommandReply failure(Error error) { return failure(std::move(error.text)); }

  // The success value as JSON text, whichever form it is held in.
  [[nodiscard]] std::string json_value() const;
};

// Answers one call exactly once. Move-only; may be used from any thread: the
// answer is carried to the main thread and settles the page's promise there.
// A handle dropped without answering rejects the call, so the page never waits
// for ever on a task that died.
class ReplyHandle {
 public:
  using Sink = std::function<void(CommandReply)>;

  ReplyHandle() = default;
  explicit ReplyHandle(Sink sink);
  ReplyHandle(ReplyHandle&&) noexcept;
  ReplyHandle& operator=(ReplyHandle&&) noexcept;
  ReplyHandle(const ReplyHandle&) = delete;
  ReplyHandle& operator=(const ReplyHandle&) = delete;
  ~ReplyHandle();

  // The first call answers; later calls do nothing.
  void reply(CommandReply answer);
  explicit operator bool() const { return static_cast<bool>(sink_); }

 private:
  Sink sink_;
};

struct CommandRequest {
  std::string name;
  nlohmann::json args = nlohmann::json::object();  // always an object
  std::string window_label;                        // "main"
  ReplyHandle reply;
};

}  // namespace quillmere::host
