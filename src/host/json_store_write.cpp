#include "host/json_store_write.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>

namespace quillmere::host {
namespace {

std::string os_error_text(int code) {
  return std::system_category().message(code) + " (os error " + std::to_string(code) + ")";
}

ReplaceFailure failure(std::string_view action, const std::filesystem::path& path, int code) {
  return {action, path, code};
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

// A store file that is a link to a file kept elsewhere is replaced where it
// lives, so the link stays (renaming over the link would turn it into a copy).
std::filesystem::path file_behind_links(const std::filesystem::path& target) {
  std::error_code error;
  if (!std::filesystem::is_symlink(target, error)) return target;
  auto resolved = std::filesystem::canonical(target, error);
  return error ? target : resolved;
}

}  // namespace

std::optional<ReplaceFailure> replace_file(const std::filesystem::path& link_or_file,
                                           std::string_view content) {
  std::error_code error;
  std::filesystem::create_directories(link_or_file.parent_path(), error);
  if (error) return failure("failed to create folder", link_or_file.parent_path(), error.value());
  const std::filesystem::path target = file_behind_links(link_or_file);

  // Renaming over a file needs no write permission on the file itself, so the
  // user's read-only mark is honoured here. The mode bits are checked, not
  // access(2), which says yes to everything for root.
  struct stat existing {};
  const bool exists = ::stat(target.c_str(), &existing) == 0;
  if (exists && (existing.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0)
    return failure("failed to write", target, EACCES);
  if (exists && ::access(target.c_str(), W_OK) != 0 && errno != ENOENT)
    return failure("failed to write", target, errno);

  // One name per process: two instances saving at once never share a file.
  std::filesystem::path temporary = target;
  temporary.replace_filename("." + target.filename().string() + "." + std::to_string(::getpid()) +
                             ".tmp");
  const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (fd < 0) return failure("failed to create", temporary, errno);
  // The new file takes the old one's permissions, not the process's defaults.
  if (exists) (void)::fchmod(fd, existing.st_mode & 07777);
  const bool written = write_all(fd, content) && ::fsync(fd) == 0;
  const int write_error = errno;
  if (::close(fd) != 0 || !written) {
    const int code = written ? errno : write_error;
    ::unlink(temporary.c_str());
    return failure("failed to write", temporary, code);
  }
  if (::rename(temporary.c_str(), target.c_str()) != 0) {
    const int code = errno;
    ::unlink(temporary.c_str());
    return failure("failed to replace", target, code);
  }
  return std::nullopt;
}

std::optional<std::string> replace_store_file(const std::filesystem::path& target,
                                              std::string_view content) {
  const auto failed = replace_file(target, content);
  if (!failed) return std::nullopt;
  return std::string(failed->action) + " " + failed->path.string() + ": " +
         os_error_text(failed->code);
}

}  // namespace quillmere::host
