// Times the native half of read_file on the given files: the whole-file read
// alone, and the read plus the JSON string the answer is written as.
// Prints one line per file: "<path> read <min> <median> json <min> <median>" (ms).
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "host/json_text.h"
#include "platform/read_file.h"

namespace {

double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: %s ROUNDS FILE...\n", argv[0]);
    return 2;
  }
  const int rounds = std::max(1, std::atoi(argv[1]));
  for (int i = 2; i < argc; ++i) {
    std::vector<double> read_ms, json_ms;
    for (int r = 0; r < rounds; ++r) {
      const auto start = std::chrono::steady_clock::now();
      auto result = quillmere::platform::read_whole_file(argv[i]);
      const auto read_done = std::chrono::steady_clock::now();
      if (!result.ok()) {
        std::fprintf(stderr, "%s: read failed\n", argv[i]);
        return 1;
      }
      const std::string answer = quillmere::host::json::string(result.content);
      const auto json_done = std::chrono::steady_clock::now();
      read_ms.push_back(std::chrono::duration<double, std::milli>(read_done - start).count());
      json_ms.push_back(std::chrono::duration<double, std::milli>(json_done - start).count());
    }
    std::printf("%s read %.2f %.2f json %.2f %.2f\n", argv[i],
                *std::min_element(read_ms.begin(), read_ms.end()), median(read_ms),
                *std::min_element(json_ms.begin(), json_ms.end()), median(json_ms));
  }
  return 0;
}
