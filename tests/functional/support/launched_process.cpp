/*
 * Starts a program with fork and exec, then follows it by polling waitpid until its status is
 * known. The constructor returns without waiting for the program; wait_for_exit is the one place
 * that reaps the child and fills status_, and running, kill_now and the destructor build on those
 * two. Once status_ is set the pid is neither waited for nor signalled again, because the system
 * may hand a reaped pid to another process. free_local_port stands apart: it binds to port 0 and
 * reads back the number the kernel picked.
 */
#include "support/launched_process.h"

#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <stdexcept>
#include <thread>

namespace quillmere::functional {

LaunchedProcess::LaunchedProcess(const LaunchOptions& options) {
  pid_ = fork();
  if (pid_ < 0) throw std::runtime_error("fork failed");
  if (pid_ == 0) {
    // This runs in the child, so the test's own environment and folder stay as they were.
    for (const auto& [name, value] : options.env) {
      if (value) {
        setenv(name.c_str(), value->c_str(), 1);
      } else {
        unsetenv(name.c_str());
      }
    }
    // _exit skips the atexit handlers and buffered output copied from the test. A failed chdir
    // ends as status 126, a failed exec as 127.
    if (!options.cwd.empty() && chdir(options.cwd.c_str()) != 0) _exit(126);
    if (!options.output_file.empty()) {
      const int fd = open(options.output_file.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
      if (fd >= 0) {
        dup2(fd, 1);
        dup2(fd, 2);
        close(fd);
      }
    }
    std::vector<char*> argv;
    argv.reserve(options.argv.size() + 1);
    for (const auto& argument : options.argv) argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    execvp(argv[0], argv.data());
    _exit(127);
  }
}

LaunchedProcess::~LaunchedProcess() {
  if (!status_ && pid_ > 0) kill_now();
}

std::optional<int> LaunchedProcess::wait_for_exit(std::chrono::milliseconds limit) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  while (!status_) {
    int raw = 0;
    const pid_t done = waitpid(pid_, &raw, WNOHANG);
    if (done == pid_) {
      // Exit code 3 is stored as 3, death by SIGKILL (9) as 137.
      status_ = WIFEXITED(raw) ? WEXITSTATUS(raw) : 128 + WTERMSIG(raw);
      break;
    }
    // Checked after waitpid, so a limit of 0 still polls once; running depends on that.
    if (std::chrono::steady_clock::now() >= deadline) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return status_;
}

bool LaunchedProcess::running() { return !wait_for_exit(std::chrono::milliseconds(0)); }

void LaunchedProcess::kill_now() {
  if (status_) return;
  ::kill(pid_, SIGKILL);
  wait_for_exit(std::chrono::seconds(5));
}

int free_local_port() {
  const int fd = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  address.sin_port = 0;
  // 0 when the system gives no port.
  if (bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
    close(fd);
    return 0;
  }
  socklen_t size = sizeof address;
  getsockname(fd, reinterpret_cast<sockaddr*>(&address), &size);
  close(fd);
  return ntohs(address.sin_port);
}

}  // namespace quillmere::functional
