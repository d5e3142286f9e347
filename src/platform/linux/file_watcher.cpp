// The file watcher over inotify: one inotify instance and one thread per
// watcher; an eventfd wakes the thread when the watcher is dropped.
#include "platform/file_watcher.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <climits>
#include <mutex>
#include <thread>

#include "platform/file_watcher_errors.h"
#include "platform/os_error.h"

namespace quillmere::platform {
namespace {

std::string join(std::string_view folder, std::string_view name) {
  std::string path(folder);
  if (path.empty() || path.back() != '/') path.push_back('/');
  path.append(name);
  return path;
}

// `path` (absolute) with empty and "." parts left out, so that it compares
// part by part with the folder-plus-name paths built for the events: the
// system reports "/a/b.md" for a watch given as "/a//b.md" or "/a/./b.md".
// ".." stays: it may step back through a symbolic link.
std::string without_empty_parts(std::string_view path) {
  std::string tidy;
  std::size_t start = 0;
  while (start <= path.size()) {
    const auto end = std::min(path.find('/', start), path.size());
    const auto part = path.substr(start, end - start);
    if (!part.empty() && part != ".") {
      tidy.push_back('/');
      tidy.append(part);
    }
    start = end + 1;
  }
  return tidy.empty() ? "/" : tidy;
}

FileEventKind kind_of(std::uint32_t mask) {
  if (mask & IN_Q_OVERFLOW) return FileEventKind::kError;
  if (mask & IN_CREATE) return FileEventKind::kCreate;
  // A rename to or from the path counts as a change of it; so do changes of
  // attributes and times (IN_ATTRIB).
  if (mask & (IN_MODIFY | IN_ATTRIB | IN_MOVED_FROM | IN_MOVED_TO)) return FileEventKind::kModify;
  if (mask & (IN_DELETE | IN_DELETE_SELF)) return FileEventKind::kRemove;
  return FileEventKind::kOther;
}

// What the watcher and its thread share. The thread keeps it alive after the
// watcher is dropped, until it has seen the stop request.
struct WatchShared {
  int inotify_fd = -1;
  int wake_fd = -1;
  std::atomic<bool> stopping{false};
  FileWatcher::Callback callback;

  std::mutex watch_mutex;  // guards the fields below, set once by watch()
  int watch_descriptor = -1;
  std::string folder;     // what inotify watches, as resolved
  std::string only_path;  // for a file: the one path that passes; empty for a folder

  ~WatchShared() {
    if (inotify_fd >= 0) ::close(inotify_fd);
    if (wake_fd >= 0) ::close(wake_fd);
  }
};

void deliver(WatchShared& shared, const inotify_event& event) {
  std::string path;
  {
    std::lock_guard lock(shared.watch_mutex);
    if (event.wd != shared.watch_descriptor && !(event.mask & IN_Q_OVERFLOW)) return;
    path = event.len > 0 ? join(shared.folder, event.name) : shared.folder;
    if (!shared.only_path.empty() && path != shared.only_path) return;
  }
  // Only this thread calls the callback, so calls never overlap and keep the
  // order in which inotify reported the changes.
  shared.callback(FileEvent{kind_of(event.mask), std::move(path)});
}

// `shared` is the thread's own copy, which keeps the shared part alive until
// the loop ends.
void run(const std::shared_ptr<WatchShared>& shared) {
  alignas(inotify_event) char buffer[64 * (sizeof(inotify_event) + NAME_MAX + 1)];
  pollfd fds[2] = {{shared->inotify_fd, POLLIN, 0}, {shared->wake_fd, POLLIN, 0}};
  while (!shared->stopping.load()) {
    if (::poll(fds, 2, -1) < 0) {
      if (errno == EINTR) continue;
      break;
    }
    if (shared->stopping.load() || (fds[1].revents & POLLIN)) break;
    if (!(fds[0].revents & POLLIN)) continue;
    const ssize_t got = ::read(shared->inotify_fd, buffer, sizeof buffer);
    if (got <= 0) {
      if (got < 0 && (errno == EINTR || errno == EAGAIN)) continue;
      break;
    }
    for (ssize_t offset = 0; offset < got;) {
      const auto& event = *reinterpret_cast<const inotify_event*>(buffer + offset);
      offset += static_cast<ssize_t>(sizeof(inotify_event) + event.len);
      if (event.mask & IN_IGNORED) continue;
      deliver(*shared, event);
    }
  }
  // Releasing the callback here, on this thread, lets go of what it captured.
  shared->callback = nullptr;
}

class InotifyWatcher final : public FileWatcher {
 public:
  explicit InotifyWatcher(std::shared_ptr<WatchShared> shared) : shared_(std::move(shared)) {
    std::thread(run, shared_).detach();
  }

  ~InotifyWatcher() override {
    shared_->stopping.store(true);
    const std::uint64_t one = 1;
    [[maybe_unused]] const auto written = ::write(shared_->wake_fd, &one, sizeof one);
  }

  Result<void> watch(std::string_view path, bool recursive) override {
    if (recursive) return std::unexpected(recursive_watch_error());
    std::string resolved(path);
    if (resolved.find('\0') != std::string::npos)
      return std::unexpected(not_a_file_or_folder_error());
    if (resolved.empty() || resolved.front() != '/') {
      char cwd[PATH_MAX];
      if (!::getcwd(cwd, sizeof cwd)) return std::unexpected(os_error(errno));
      resolved = join(cwd, resolved);
    }
    struct stat info {};
    if (::stat(resolved.c_str(), &info) != 0 || !(S_ISREG(info.st_mode) || S_ISDIR(info.st_mode)))
      return std::unexpected(not_a_file_or_folder_error());
    // Checked as given ("doc.md/" is no file), compared in its tidy form.
    resolved = without_empty_parts(resolved);

    std::string folder = resolved, only_path;
    if (!S_ISDIR(info.st_mode)) {
      const auto slash = resolved.rfind('/');
      folder = slash == 0 ? "/" : resolved.substr(0, slash);
      only_path = resolved;
    }
    constexpr std::uint32_t kMask = IN_CREATE | IN_MODIFY | IN_ATTRIB | IN_MOVED_FROM |
                                    IN_MOVED_TO | IN_DELETE | IN_DELETE_SELF | IN_ONLYDIR;
    std::lock_guard lock(shared_->watch_mutex);
    const int wd = ::inotify_add_watch(shared_->inotify_fd, folder.c_str(), kMask);
    if (wd < 0) {
      const int code = errno;
      const std::string reason = code == ENOSPC ? watch_limit_reason() : os_error_text(code);
      return std::unexpected(watch_refused_error(reason, folder, code));
    }
    shared_->watch_descriptor = wd;
    shared_->folder = std::move(folder);
    shared_->only_path = std::move(only_path);
    return {};
  }

 private:
  std::shared_ptr<WatchShared> shared_;
};

}  // namespace

Result<std::unique_ptr<FileWatcher>> FileWatcher::create(Callback callback) {
  auto shared = std::make_shared<WatchShared>();
  shared->callback = std::move(callback);
  shared->inotify_fd = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
  if (shared->inotify_fd < 0) return std::unexpected(os_error(errno));
  shared->wake_fd = ::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
  if (shared->wake_fd < 0) return std::unexpected(wakeup_error());
  try {
    return std::unique_ptr<FileWatcher>(new InotifyWatcher(std::move(shared)));
  } catch (const std::system_error& e) {
    return std::unexpected(thread_start_error(e.what()));
  }
}

}  // namespace quillmere::platform
