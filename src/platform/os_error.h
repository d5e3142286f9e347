#pragma once
// The operating system's text for a failed system call.
#include <string>

namespace quillmere::platform {

// The system's message for `code` (an errno value on Linux, a Win32 error
// code on Windows), trailing white space stripped, followed by
// " (os error <code>)".
std::string os_error_text(int code);

}  // namespace quillmere::platform
