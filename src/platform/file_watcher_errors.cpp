/*
 * Builds the watcher's Error values, each a message with an optional system code; only
 * watch_refused_error can carry a code, the others leave it empty.
 */
#include "platform/file_watcher_errors.h"

namespace quillmere::platform {

Error not_a_file_or_folder_error() {
  return Error{"Input watch path is neither a file nor a directory.", std::nullopt};
}

Error watch_refused_error(std::string_view reason, std::string_view folder,
                          std::optional<int> os_code) {
  // The folder goes in as given, without escaping: the watch limit reason with folder /docs gives:
  // Error in watcher: I/O error: OS file watch limit reached. about ["/docs"]
  return Error{"Error in watcher: I/O error: " + std::string(reason) + " about [\"" +
                   std::string(folder) + "\"]",
               os_code};
}

std::string watch_limit_reason() { return "OS file watch limit reached."; }

Error wakeup_error() { return Error{"Failed to create wakeup semaphore.", std::nullopt}; }

Error thread_start_error(std::string_view what) {
  return Error{"Failed to start the watcher thread: " + std::string(what), std::nullopt};
}

Error request_send_error() { return Error{"Error sending to internal channel", std::nullopt}; }

Error request_answer_error() { return Error{"Error receiving from command channel", std::nullopt}; }

Error recursive_watch_error() {
  return Error{"Recursive watches are not supported.", std::nullopt};
}

}  // namespace quillmere::platform
