/*
 * Keeps one process-wide set of granted paths behind a mutex; paths are added and looked up, not
 * removed.
 */
#include "host/user_paths.h"

#include <mutex>
#include <set>

namespace quillmere::host {
namespace {

struct UserPaths {
  std::mutex mutex;
  // The transparent comparison lets contains take a string_view without building a string.
  std::set<std::string, std::less<>> paths;
};

UserPaths& user_paths() {
  static UserPaths paths;
  return paths;
}

}  // namespace

void grant_user_path(std::string path) {
  auto& granted = user_paths();
  std::lock_guard lock(granted.mutex);
  granted.paths.insert(std::move(path));
}

bool is_user_path(std::string_view path) {
  auto& granted = user_paths();
  std::lock_guard lock(granted.mutex);
  return granted.paths.contains(path);
}

}  // namespace quillmere::host
