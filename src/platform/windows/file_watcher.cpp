// The watcher over the change notifications of one folder
// (ReadDirectoryChangesW). Its thread owns the folder handle and the
// notification buffer; the watcher object only sends it requests, so dropping
// the watcher never waits for the thread.
#include "platform/file_watcher.h"

#include <windows.h>

#include <deque>
#include <future>
#include <mutex>
#include <thread>

#include "platform/file_watcher_errors.h"
#include "platform/os_error.h"
#include "platform/windows/wide_text.h"

namespace quillmere::platform {
namespace {

// Names, attributes, size, last write, creation time and security: 0x15F.
constexpr DWORD kNotifyFilter = FILE_NOTIFY_CHANGE_FILE_NAME | FILE_NOTIFY_CHANGE_DIR_NAME |
                                FILE_NOTIFY_CHANGE_ATTRIBUTES | FILE_NOTIFY_CHANGE_SIZE |
                                FILE_NOTIFY_CHANGE_LAST_WRITE | FILE_NOTIFY_CHANGE_CREATION |
                                FILE_NOTIFY_CHANGE_SECURITY;
static_assert(kNotifyFilter == 0x15F);

// One call of watch on its way to the thread. Destroying it unanswered breaks the promise, which
// wakes the waiting caller with a future_error.
struct WatchRequest {
  std::wstring folder;  // the folder to watch
  std::wstring only;    // the one path that passes, or empty for all entries
  std::promise<Result<void>> done;
};

// What the watcher object and its thread share.
struct Channel {
  // Guards requests and stop; wake is set before the thread starts and needs no lock.
  std::mutex mutex;
  std::deque<WatchRequest> requests;
  bool stop = false;
  HANDLE wake = nullptr;  // a semaphore, one count per message
  // Runs when the last shared_ptr goes, so whichever side ends later closes the semaphore.
  ~Channel() {
    if (wake) ::CloseHandle(wake);
  }
};

// A rename arrives as two records, old name and new name, and each is reported as a modification
// of its own path.
std::optional<FileEventKind> kind_of(DWORD action) {
  switch (action) {
    case FILE_ACTION_ADDED:
      return FileEventKind::kCreate;
    case FILE_ACTION_REMOVED:
      return FileEventKind::kRemove;
    case FILE_ACTION_MODIFIED:
    case FILE_ACTION_RENAMED_OLD_NAME:
    case FILE_ACTION_RENAMED_NEW_NAME:
      return FileEventKind::kModify;
    default:
      return std::nullopt;  // dropped
  }
}

// Adds a separator only where one is lacking: "C:\" and "a.md" give "C:\a.md", as do "C:\docs" and
// "a.md" give "C:\docs\a.md". The result is compared with only_, so its form matters.
std::wstring join(const std::wstring& folder, std::wstring_view name) {
  std::wstring path = folder;
  if (!path.empty() && path.back() != L'\\' && path.back() != L'/') path.push_back(L'\\');
  path.append(name);
  return path;
}

// The thread's side: one folder watched at a time.
class WatchThread {
 public:
  WatchThread(std::shared_ptr<Channel> channel, FileWatcher::Callback callback)
      : channel_(std::move(channel)), callback_(std::move(callback)) {}

  void run() {
    for (;;) {
      HANDLE waits[2] = {channel_->wake, overlapped_.hEvent};
      // Without a folder the event handle is null and would make the wait fail, so just the
      // semaphore is waited on.
      const DWORD count = folder_ != INVALID_HANDLE_VALUE ? 2 : 1;
      // When both are signalled the lower index wins, so requests go ahead of change records.
      const DWORD woke = ::WaitForMultipleObjects(count, waits, FALSE, INFINITE);
      if (woke == WAIT_OBJECT_0) {
        if (!take_requests()) break;
      } else if (woke == WAIT_OBJECT_0 + 1) {
        deliver_records();
      } else {
        break;
      }
    }
    stop_watching();
    // Pending requests learn that no one will answer them.
    std::lock_guard guard(channel_->mutex);
    channel_->requests.clear();
  }

 private:
  // False once the watcher has been dropped.
  bool take_requests() {
    std::deque<WatchRequest> requests;
    {
      std::lock_guard guard(channel_->mutex);
      if (channel_->stop) return false;
      // Takes the whole queue at once, so a later semaphore count may find it empty, which does no
      // harm. The lock is gone before folders are opened and callers answered.
      requests.swap(channel_->requests);
    }
    for (auto& request : requests) request.done.set_value(start_watching(request));
    return true;
  }

  // The previous watch ends first, so a request that fails leaves nothing watched.
  Result<void> start_watching(const WatchRequest& request) {
    stop_watching();
    // Backup semantics are what lets CreateFileW open a directory, and the full sharing mode lets
    // others still write, rename or delete there.
    HANDLE folder =
        ::CreateFileW(request.folder.c_str(), FILE_LIST_DIRECTORY,
                      FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                      OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OVERLAPPED, nullptr);
    if (folder == INVALID_HANDLE_VALUE) return watch_error(::GetLastError(), request.folder);
    HANDLE event = ::CreateEventW(nullptr, TRUE, FALSE, nullptr);
    if (!event) {
      // Saved first, because CloseHandle may replace the last error.
      const DWORD code = ::GetLastError();
      ::CloseHandle(folder);
      return watch_error(code, request.folder);
    }
    // Members are set once both handles exist, so a valid folder_ implies a valid event.
    folder_ = folder;
    overlapped_ = OVERLAPPED{};
    overlapped_.hEvent = event;
    folder_path_ = request.folder;
    only_ = request.only;
    if (!ask_for_records()) {
      const DWORD code = ::GetLastError();
      stop_watching();
      return watch_error(code, request.folder);
    }
    return {};
  }

  static std::unexpected<Error> watch_error(DWORD code, const std::wstring& folder) {
    const int os_code = static_cast<int>(code);
    return std::unexpected(
        watch_refused_error(os_error_text(os_code), windows::to_utf8_lossy(folder), os_code));
  }

  // Starts one asynchronous read, which completes once; the next batch needs a new call. Between
  // reads the system collects changes in a buffer tied to the folder handle. FALSE leaves out
  // subfolders' contents.
  bool ask_for_records() {
    ::ResetEvent(overlapped_.hEvent);
    return ::ReadDirectoryChangesW(folder_, buffer_, sizeof buffer_, FALSE, kNotifyFilter, nullptr,
                                   &overlapped_, nullptr) != 0;
  }

  void deliver_records() {
    DWORD bytes = 0;
    if (!::GetOverlappedResult(folder_, &overlapped_, &bytes, FALSE)) {
      report({FileEventKind::kError, windows::to_utf8_lossy(folder_path_)});
    } else if (bytes == 0) {
      // The buffer overflowed: the system dropped the records.
      report({FileEventKind::kError, {}});
    } else {
      const auto* bytes_at = reinterpret_cast<const unsigned char*>(buffer_);
      for (DWORD offset = 0;;) {
        const auto* record = reinterpret_cast<const FILE_NOTIFY_INFORMATION*>(bytes_at + offset);
        // The name is not NUL-terminated and its length is in bytes: 8 bytes are 4 characters.
        const std::wstring_view name(record->FileName, record->FileNameLength / sizeof(wchar_t));
        const std::wstring path = join(folder_path_, name);
        const auto kind = kind_of(record->Action);
        // Letter case counts: the name as stored on disk must match.
        if (kind && (only_.empty() || path == only_)) {
          report({*kind, windows::to_utf8_lossy(path)});
        }
        if (record->NextEntryOffset == 0) break;
        // NextEntryOffset counts from the current record, not from the start of the buffer.
        offset += record->NextEntryOffset;
      }
    }
    if (!ask_for_records()) {
      report({FileEventKind::kError, windows::to_utf8_lossy(folder_path_)});
      stop_watching();
    }
  }

  // Calls back on the watching thread with the channel's mutex free; no further records or
  // requests are handled until the callback returns.
  void report(FileEvent event) { callback_(std::move(event)); }

  // Does nothing when no folder is watched, so it can be called before each start and again at the
  // end.
  void stop_watching() {
    if (folder_ == INVALID_HANDLE_VALUE) return;
    ::CancelIoEx(folder_, &overlapped_);
    DWORD bytes = 0;
    // The buffer must not be written after it is gone.
    ::GetOverlappedResult(folder_, &overlapped_, &bytes, TRUE);
    ::CloseHandle(folder_);
    ::CloseHandle(overlapped_.hEvent);
    folder_ = INVALID_HANDLE_VALUE;
    overlapped_ = OVERLAPPED{};
  }

  std::shared_ptr<Channel> channel_;
  FileWatcher::Callback callback_;
  // INVALID_HANDLE_VALUE is the sign that nothing is watched.
  HANDLE folder_ = INVALID_HANDLE_VALUE;
  OVERLAPPED overlapped_{};
  std::wstring folder_path_;
  std::wstring only_;
  // The system fills this while a read is pending, so the object must neither move nor die then.
  // The call requires DWORD alignment.
  alignas(DWORD) unsigned char buffer_[64 * 1024];
};

class WindowsFileWatcher final : public FileWatcher {
 public:
  explicit WindowsFileWatcher(std::shared_ptr<Channel> channel) : channel_(std::move(channel)) {}

  ~WindowsFileWatcher() override {
    {
      std::lock_guard guard(channel_->mutex);
      // Set before the semaphore is released, so the thread that wakes finds it.
      channel_->stop = true;
    }
    ::ReleaseSemaphore(channel_->wake, 1, nullptr);
  }

  // Blocks until the thread has answered, so it must not be called from the callback, which runs
  // on that same thread. A file is watched through its parent folder, with the other entries
  // filtered out.
  Result<void> watch(std::string_view path, bool /*recursive*/) override {
    // The wide calls stop at the first NUL and would act on a shortened path.
    if (path.find('\0') != std::string_view::npos)
      return std::unexpected(not_a_file_or_folder_error());
    const std::wstring wide_path = windows::to_wide(path);
    // Relative paths are taken against the current directory, now.
    const DWORD needed = ::GetFullPathNameW(wide_path.c_str(), 0, nullptr, nullptr);
    if (needed == 0) return std::unexpected(os_error(static_cast<int>(::GetLastError())));
    // The first call's size includes the terminator while the second's length does not, hence the
    // resize below.
    std::wstring full(needed, L'\0');
    const DWORD length = ::GetFullPathNameW(wide_path.c_str(), needed, full.data(), nullptr);
    if (length == 0 || length >= needed)
      return std::unexpected(os_error(static_cast<int>(::GetLastError())));
    full.resize(length);

    const DWORD attributes = ::GetFileAttributesW(full.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) return std::unexpected(not_a_file_or_folder_error());
    WatchRequest request;
    if (attributes & FILE_ATTRIBUTE_DIRECTORY) {
      request.folder = full;
    } else {
      const auto cut = full.find_last_of(L"\\/");
      // Without the backslash, "C:" would mean the current directory of that drive.
      request.folder = full.substr(0, cut == 2 ? 3 : cut);  // "C:\" keeps its backslash
      request.only = full;
    }
    // Taken now, because the request and its promise are moved into the queue next.
    auto answer = request.done.get_future();
    {
      std::lock_guard guard(channel_->mutex);
      channel_->requests.push_back(std::move(request));
    }
    if (!::ReleaseSemaphore(channel_->wake, 1, nullptr)) {
      return std::unexpected(request_send_error());
    }
    try {
      return answer.get();
    } catch (const std::future_error&) {
      return std::unexpected(request_answer_error());
    }
  }

 private:
  std::shared_ptr<Channel> channel_;
};

}  // namespace

Result<std::unique_ptr<FileWatcher>> FileWatcher::create(Callback callback) {
  auto channel = std::make_shared<Channel>();
  channel->wake = ::CreateSemaphoreW(nullptr, 0, LONG_MAX, nullptr);
  if (!channel->wake) return std::unexpected(wakeup_error());
  auto thread_state = std::make_unique<WatchThread>(channel, std::move(callback));
  // The thread owns its state and shares the channel, so both outlive a dropped watcher for as
  // long as the thread runs.
  std::thread([state = std::move(thread_state)] { state->run(); }).detach();
  return std::unique_ptr<FileWatcher>(std::make_unique<WindowsFileWatcher>(std::move(channel)));
}

}  // namespace quillmere::platform
