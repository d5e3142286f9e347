#pragma once
// A child process of the test: started with extra environment, waited for
// with a time limit, and killed if it outlives the test.
#include <sys/types.h>

#include <chrono>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace quillmere::functional {

struct LaunchOptions {
  std::vector<std::string> argv;                          // argv[0] is the program
  std::map<std::string, std::optional<std::string>> env;  // nullopt unsets
  std::string cwd;                                        // empty: the test's
  std::string output_file;                                // stdout and stderr; empty: inherit
};

class LaunchedProcess {
 public:
  explicit LaunchedProcess(const LaunchOptions& options);
  ~LaunchedProcess();  // kills and reaps a process still running
  LaunchedProcess(const LaunchedProcess&) = delete;
  LaunchedProcess& operator=(const LaunchedProcess&) = delete;

  pid_t pid() const { return pid_; }
  // The exit status, or nothing when it still runs after `limit`; a process
  // ended by a signal gives 128 + the signal number.
  std::optional<int> wait_for_exit(std::chrono::milliseconds limit);
  bool running();
  void kill_now();

 private:
  pid_t pid_ = -1;
  std::optional<int> status_;
};

// A TCP port on 127.0.0.1 that nothing listened on a moment ago.
int free_local_port();

}  // namespace quillmere::functional
