#include "platform/program_path.h"

#include <windows.h>

#include <vector>

#include "platform/os_error.h"
#include "platform/windows/wide_text.h"

namespace quillmere::platform {

Result<std::string> program_path() {
  std::vector<wchar_t> buffer(MAX_PATH);
  for (;;) {
    const DWORD length =
        ::GetModuleFileNameW(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
    if (length == 0) return std::unexpected(os_error(static_cast<int>(::GetLastError())));
    // A result that fills the buffer was cut off: try again with more room.
    if (length < buffer.size()) {
      return windows::to_utf8_lossy(std::wstring_view(buffer.data(), length));
    }
    if (buffer.size() >= 0x10000) {
      return std::unexpected(os_error(static_cast<int>(ERROR_INSUFFICIENT_BUFFER)));
    }
    buffer.resize(buffer.size() * 2);
  }
}

}  // namespace quillmere::platform
