#pragma once
// One piece of work on a thread of its own with a stack of a chosen size,
// for work whose recursion the main thread's stack might not hold.
#include <cstddef>
#include <functional>

#include "platform/result.h"

namespace quillmere::platform {

// Starts a thread with `stack_size` bytes of stack (named `name` where the
// system keeps thread names: 15 characters on Linux), runs `work` there and
// waits for it to end. `work` must not throw. When no such thread can be
// started, fails with the system's message (os_message) and its code.
Result<void> run_on_own_thread(std::size_t stack_size, const char* name,
                               const std::function<void()>& work);

}  // namespace quillmere::platform
