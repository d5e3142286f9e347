#include "platform/program_path.h"

#include <unistd.h>

#include <cerrno>
#include <vector>

#include "platform/os_error.h"

namespace quillmere::platform {

Result<std::string> program_path() {
  std::vector<char> buffer(512);
  for (;;) {
    ssize_t n = ::readlink("/proc/self/exe", buffer.data(), buffer.size());
    if (n < 0) return std::unexpected(os_error(errno));
    // A full buffer may hold a cut-off path: try again with more room.
    if (static_cast<std::size_t>(n) < buffer.size()) {
      return std::string(buffer.data(), static_cast<std::size_t>(n));
    }
    buffer.resize(buffer.size() * 2);
  }
}

}  // namespace quillmere::platform
