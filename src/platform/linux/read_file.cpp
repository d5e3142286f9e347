#include "platform/read_file.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <new>
#include <stdexcept>

#include "platform/os_error.h"
#include "platform/read_file_errors.h"
#include "platform/utf8.h"

namespace quillmere::platform {
namespace {

// Closes the descriptor on every way out.
struct FileDescriptor {
  int fd;
  ~FileDescriptor() {
    if (fd >= 0) ::close(fd);
  }
};

// Large documents land in fresh memory; faulting it in 2 MiB at a time
// instead of 4 KiB makes a 100 MB read several times faster. Only a hint:
// it is ignored where transparent huge pages are off.
void prefer_huge_pages(char* data, std::size_t size) {
  constexpr std::size_t kHuge = 2u << 20;
  if (size < 2 * kHuge) return;
  // The whole huge pages inside the room, found by their offsets from `data`.
  const auto address = reinterpret_cast<std::uintptr_t>(data);
  const std::size_t first = ((address + kHuge - 1) & ~(kHuge - 1)) - address;
  const std::size_t last = ((address + size) & ~(kHuge - 1)) - address;
  if (last > first) ::madvise(data + first, last - first, MADV_HUGEPAGE);
}

}  // namespace

Result<std::string> read_whole_file(std::string_view path) {
  if (path.find('\0') != std::string_view::npos) return std::unexpected(nul_in_path_error());
  const std::string c_path(path);
  // Non-blocking, so that a FIFO opens at once instead of waiting for a
  // writer; what it is is checked before anything is read.
  FileDescriptor file{::open(c_path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK)};
  if (file.fd < 0) return std::unexpected(os_error(errno));

  struct stat info {};
  if (::fstat(file.fd, &info) != 0) return std::unexpected(os_error(errno));
  // A folder opens fine on Linux; it must fail like a missing file does.
  if (S_ISDIR(info.st_mode)) return std::unexpected(os_error(EISDIR));
  // A pipe blocks, a device such as /dev/zero never ends.
  if (!S_ISREG(info.st_mode)) return std::unexpected(not_regular_file_error());
  const auto size = static_cast<std::uint64_t>(info.st_size);
  if (size > kMaxDocumentBytes) return std::unexpected(file_too_large_error(size));
  const auto expected = static_cast<std::size_t>(size);

  std::string content;
  std::size_t filled = 0;
  try {
    // Room for the whole file at once, plus one byte so that the read which
    // finds the end needs no growth.
    content.reserve(expected + 1);
    prefer_huge_pages(content.data(), expected + 1);
    content.resize(expected + 1);
    for (;;) {
      if (filled == content.size()) content.resize(content.size() * 2);
      const ssize_t got = ::read(file.fd, content.data() + filled, content.size() - filled);
      if (got < 0) {
        if (errno == EINTR) continue;
        return std::unexpected(os_error(errno));
      }
      if (got == 0) break;
      filled += static_cast<std::size_t>(got);
      // A file that grows while it is read (or says it has no size) is
      // held to the same limit.
      if (filled > kMaxDocumentBytes) return std::unexpected(file_too_large_error(filled));
    }
  } catch (const std::bad_alloc&) {
    return std::unexpected(out_of_memory_error());
  } catch (const std::length_error&) {
    return std::unexpected(out_of_memory_error());
  }
  content.resize(filled);
  if (!is_valid_utf8(content)) return std::unexpected(invalid_utf8_error());
  return content;
}

}  // namespace quillmere::platform
