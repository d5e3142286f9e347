#pragma once
// The operating system's text for a failed system call.
#include <string>

#include "platform/result.h"

namespace quillmere::platform {

// The system's message for `code` (an errno value on Linux, a Win32 error
// code on Windows), trailing white space stripped, followed by
// " (os error <code>)".
std::string os_error_text(int code);

// The system's message for `code` alone, without the code.
std::string os_message(int code);

// The failure of a system call: its text (os_error_text) and its code.
inline Error os_error(int code) { return Error{os_error_text(code), code}; }

}  // namespace quillmere::platform
