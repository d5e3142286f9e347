/*
 * Tests the first two characters, after a length check that keeps both reads in bounds.
 */
#include "platform/network_path.h"

namespace quillmere::platform {

bool is_network_path(std::string_view path) {
  const auto separator = [](char c) { return c == '\\' || c == '/'; };
  return path.size() >= 2 && separator(path[0]) && separator(path[1]);
}

}  // namespace quillmere::platform
