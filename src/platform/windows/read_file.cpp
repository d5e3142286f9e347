#include "platform/read_file.h"

#include <windows.h>

#include <algorithm>
#include <cstdint>
#include <new>
#include <stdexcept>

#include "platform/os_error.h"
#include "platform/read_file_errors.h"
#include "platform/utf8.h"
#include "platform/windows/wide_text.h"

namespace quillmere::platform {
namespace {

std::unexpected<Error> system_failure() {
  return std::unexpected(os_error(static_cast<int>(::GetLastError())));
}

// Closes the file on every way out.
struct FileHandle {
  HANDLE handle;
  ~FileHandle() { ::CloseHandle(handle); }
};

}  // namespace

Result<std::string> read_whole_file(std::string_view path) {
  if (path.find('\0') != std::string_view::npos) return std::unexpected(nul_in_path_error());
  const std::wstring wide_path = windows::to_wide(path);
  // Other programs may read, write and delete the file meanwhile. No flags:
  // a folder cannot be opened this way and fails like a missing file.
  HANDLE opened = ::CreateFileW(wide_path.c_str(), GENERIC_READ,
                                FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                OPEN_EXISTING, 0, nullptr);
  if (opened == INVALID_HANDLE_VALUE) return system_failure();
  FileHandle file{opened};
  // A pipe or a device (NUL, CON, COM1) may block or never end: only files on
  // a disk are read.
  if (::GetFileType(file.handle) != FILE_TYPE_DISK) {
    return std::unexpected(not_regular_file_error());
  }

  std::string content;
  std::size_t filled = 0;
  LARGE_INTEGER size{};
  if (::GetFileSizeEx(file.handle, &size) && size.QuadPart > 0) {
    const auto bytes = static_cast<std::uint64_t>(size.QuadPart);
    if (bytes > kMaxDocumentBytes) return std::unexpected(file_too_large_error(bytes));
    try {
      content.resize(static_cast<std::size_t>(size.QuadPart));
    } catch (const std::bad_alloc&) {
      return std::unexpected(out_of_memory_error());
    } catch (const std::length_error&) {
      return std::unexpected(out_of_memory_error());
    }
  }
  for (;;) {
    if (filled == content.size()) {
      // Full: a small probe tells the end from a file that grew, so an
      // unchanged file never makes the text move.
      char probe[4096];
      DWORD got = 0;
      if (!::ReadFile(file.handle, probe, sizeof probe, &got, nullptr)) {
        return system_failure();
      }
      if (got == 0) break;
      try {
        content.reserve(std::max(content.size() * 2, content.size() + got + 8192));
        content.append(probe, got);
      } catch (const std::bad_alloc&) {
        return std::unexpected(out_of_memory_error());
      } catch (const std::length_error&) {
        return std::unexpected(out_of_memory_error());
      }
      filled = content.size();
      if (filled > kMaxDocumentBytes) return std::unexpected(file_too_large_error(filled));
      content.resize(content.capacity());
      continue;
    }
    const DWORD want = static_cast<DWORD>(std::min<std::size_t>(content.size() - filled, 1u << 30));
    DWORD got = 0;
    if (!::ReadFile(file.handle, content.data() + filled, want, &got, nullptr)) {
      return system_failure();
    }
    if (got == 0) break;
    filled += got;
    if (filled > kMaxDocumentBytes) return std::unexpected(file_too_large_error(filled));
  }
  content.resize(filled);
  if (!is_valid_utf8(content)) return std::unexpected(invalid_utf8_error());
  return content;
}

}  // namespace quillmere::platform
