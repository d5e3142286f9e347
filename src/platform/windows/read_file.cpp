#include "platform/read_file.h"

#include <windows.h>

#include <algorithm>
#include <new>
#include <stdexcept>

#include "platform/utf8.h"
#include "platform/windows/wide_text.h"

namespace quillmere::platform {
namespace {

FileReadResult failure(FileReadFailure kind, DWORD code = 0) {
  return {{}, FileReadError{kind, static_cast<int>(code)}};
}

// Closes the file on every way out.
struct FileHandle {
  HANDLE handle;
  ~FileHandle() { ::CloseHandle(handle); }
};

}  // namespace

FileReadResult read_whole_file(std::string_view path) {
  if (path.find('\0') != std::string_view::npos) return failure(FileReadFailure::nul_in_path);
  const std::wstring wide_path = windows::to_wide(path);
  // Other programs may read, write and delete the file meanwhile. No flags:
  // a folder cannot be opened this way and fails like a missing file.
  HANDLE opened = ::CreateFileW(wide_path.c_str(), GENERIC_READ,
                                FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                OPEN_EXISTING, 0, nullptr);
  if (opened == INVALID_HANDLE_VALUE) return failure(FileReadFailure::os_error, ::GetLastError());
  FileHandle file{opened};

  std::string content;
  std::size_t filled = 0;
  LARGE_INTEGER size{};
  if (::GetFileSizeEx(file.handle, &size) && size.QuadPart > 0) {
    try {
      content.resize(static_cast<std::size_t>(size.QuadPart));
    } catch (const std::bad_alloc&) {
      return failure(FileReadFailure::out_of_memory);
    } catch (const std::length_error&) {
      return failure(FileReadFailure::out_of_memory);
    }
  }
  for (;;) {
    if (filled == content.size()) {
      // Full: a small probe tells the end from a file that grew, so an
      // unchanged file never makes the text move.
      char probe[4096];
      DWORD got = 0;
      if (!::ReadFile(file.handle, probe, sizeof probe, &got, nullptr)) {
        return failure(FileReadFailure::os_error, ::GetLastError());
      }
      if (got == 0) break;
      try {
        content.reserve(std::max(content.size() * 2, content.size() + got + 8192));
        content.append(probe, got);
      } catch (const std::bad_alloc&) {
        return failure(FileReadFailure::out_of_memory);
      } catch (const std::length_error&) {
        return failure(FileReadFailure::out_of_memory);
      }
      filled = content.size();
      content.resize(content.capacity());
      continue;
    }
    const DWORD want = static_cast<DWORD>(std::min<std::size_t>(content.size() - filled, 1u << 30));
    DWORD got = 0;
    if (!::ReadFile(file.handle, content.data() + filled, want, &got, nullptr)) {
      return failure(FileReadFailure::os_error, ::GetLastError());
    }
    if (got == 0) break;
    filled += got;
  }
  content.resize(filled);
  if (!is_valid_utf8(content)) return failure(FileReadFailure::invalid_utf8);
  return {std::move(content), std::nullopt};
}

}  // namespace quillmere::platform
