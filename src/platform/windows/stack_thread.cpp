#include "platform/stack_thread.h"

#include <windows.h>

#include "platform/os_error.h"

namespace quillmere::platform {
namespace {

DWORD WINAPI run_work(LPVOID work) {
  (*static_cast<const std::function<void()>*>(work))();
  return 0;
}

}  // namespace

// Thread names are left out here: they are a help for debuggers only.
Result<void> run_on_own_thread(std::size_t stack_size, const char* /*name*/,
                               const std::function<void()>& work) {
  // The size reserves the stack rather than committing it at once, as the
  // Linux thread's does.
  HANDLE thread =
      ::CreateThread(nullptr, stack_size, &run_work, const_cast<std::function<void()>*>(&work),
                     STACK_SIZE_PARAM_IS_A_RESERVATION, nullptr);
  if (!thread) {
    const int code = static_cast<int>(::GetLastError());
    return failure(os_message(code), code);
  }
  ::WaitForSingleObject(thread, INFINITE);
  ::CloseHandle(thread);
  return {};
}

}  // namespace quillmere::platform
