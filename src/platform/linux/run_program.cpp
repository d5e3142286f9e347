/*
 * Spawns a child with posix_spawnp, its first two descriptors on /dev/null, then blocks until it
 * ends and folds the outcome into an optional int.
 */
#include "platform/linux/run_program.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <cerrno>

extern char** environ;

namespace quillmere::platform {

std::optional<int> run_program(const std::string& program,
                               const std::vector<std::string>& arguments) {
  std::vector<char*> argv;
  // argv borrows these strings' buffers, so both parameters must stay unchanged until the spawn
  // returns.
  argv.push_back(const_cast<char*>(program.c_str()));
  for (const auto& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
  argv.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  pid_t child = 0;
  const int failed = posix_spawnp(&child, program.c_str(), &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (failed != 0) return std::nullopt;

  int status = 0;
  // A signal handled in this process can interrupt the wait while the child still runs, so EINTR
  // means wait again.
  while (::waitpid(child, &status, 0) < 0) {
    if (errno != EINTR) return -1;
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace quillmere::platform
