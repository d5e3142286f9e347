#include "platform/file_replace.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "platform/os_error.h"

namespace quillmere::platform {
namespace {

std::unexpected<Error> step_failed(std::string_view step, const std::filesystem::path& path,
                                   int code) {
  return std::unexpected(
      Error{std::string(step) + " " + path.string() + ": " + os_error_text(code), code});
}

bool write_all(int fd, std::string_view content) {
  while (!content.empty()) {
    const ssize_t written = ::write(fd, content.data(), content.size());
    if (written < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    content.remove_prefix(static_cast<std::size_t>(written));
  }
  return true;
}

// A file that is a link to a file kept elsewhere is replaced where it lives,
// so the link stays (renaming over the link would turn it into a copy).
std::filesystem::path file_behind_links(const std::filesystem::path& target) {
  std::error_code error;
  if (!std::filesystem::is_symlink(target, error)) return target;
  auto resolved = std::filesystem::canonical(target, error);
  return error ? target : resolved;
}

// The folder's entry must be on disk too, or a crash could bring the old file
// back; a folder that cannot be flushed changes nothing.
void flush_folder(const std::filesystem::path& folder) {
  const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  (void)::fsync(fd);
  ::close(fd);
}

}  // namespace

Result<void> replace_file(const std::filesystem::path& link_or_file, std::string_view content) {
  std::error_code error;
  std::filesystem::create_directories(link_or_file.parent_path(), error);
  if (error) {
    return step_failed("failed to create folder", link_or_file.parent_path(), error.value());
  }
  const std::filesystem::path target = file_behind_links(link_or_file);

  // Renaming over a file needs no write permission on the file itself, so the
  // user's read-only mark is honoured here. The mode bits are checked, not
  // access(2), which says yes to everything for root.
  struct stat existing {};
  const bool exists = ::stat(target.c_str(), &existing) == 0;
  if (exists && (existing.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0)
    return step_failed("failed to write", target, EACCES);
  if (exists && ::access(target.c_str(), W_OK) != 0 && errno != ENOENT)
    return step_failed("failed to write", target, errno);

  // One name per process: two instances saving at once never share a file.
  std::filesystem::path temporary = target;
  temporary.replace_filename("." + target.filename().string() + "." + std::to_string(::getpid()) +
                             ".tmp");
  const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (fd < 0) return step_failed("failed to create", temporary, errno);
  // The new file takes the old one's permissions, not the process's defaults.
  if (exists) (void)::fchmod(fd, existing.st_mode & 07777);
  const bool written = write_all(fd, content) && ::fsync(fd) == 0;
  const int write_error = errno;
  if (::close(fd) != 0 || !written) {
    const int code = written ? errno : write_error;
    ::unlink(temporary.c_str());
    return step_failed("failed to write", temporary, code);
  }
  if (::rename(temporary.c_str(), target.c_str()) != 0) {
    const int code = errno;
    ::unlink(temporary.c_str());
    return step_failed("failed to replace", target, code);
  }
  flush_folder(target.parent_path());
  return {};
}

}  // namespace quillmere::platform
