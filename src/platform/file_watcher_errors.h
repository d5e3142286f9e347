#pragma once
// Every failure of the file watcher, with the texts the page shows for them;
// the same on every system.
#include <string>
#include <string_view>

#include "platform/result.h"

namespace quillmere::platform {

// The path names neither a file nor a folder (or holds U+0000).
Error not_a_file_or_folder_error();

// The system refused to watch `folder`; `reason` is its error text.
Error watch_refused_error(std::string_view reason, std::string_view folder,
                          std::optional<int> os_code);

// The reason given when the system's limit of watches is reached.
std::string watch_limit_reason();

// The watcher's thread could not be woken, or started.
Error wakeup_error();
Error thread_start_error(std::string_view what);

// Requests to the watcher's thread could not be passed, or answered.
Error request_send_error();
Error request_answer_error();

// Only the watched entry itself is watched.
Error recursive_watch_error();

}  // namespace quillmere::platform
