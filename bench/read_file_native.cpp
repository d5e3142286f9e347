// Times the native half of read_file on the given files: the whole-file read
// alone, and the command with the text as it is handed to the web view (made
// valid UTF-8 and, when larger than one part, held and cut into parts).
// Prints one line per file:
// "<path> read <min> <median> reply <min> <median>" (ms).
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "commands/read_file.h"
#include "host/bridge_message.h"
#include "host/held_texts.h"
#include "platform/read_file.h"

namespace {

double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

double since(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
      .count();
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: %s ROUNDS FILE...\n", argv[0]);
    return 2;
  }
  const int rounds = std::max(1, std::atoi(argv[1]));
  for (int i = 2; i < argc; ++i) {
    std::vector<double> read_ms;
    std::vector<double> reply_ms;
    for (int r = 0; r < rounds; ++r) {
      auto start = std::chrono::steady_clock::now();
      auto content = quillmere::platform::read_whole_file(argv[i]);
      read_ms.push_back(since(start));
      if (!content) {
        std::fprintf(stderr, "%s: %s\n", argv[i], content.error().text.c_str());
        return 1;
      }
      start = std::chrono::steady_clock::now();
      auto answer = quillmere_lib::commands::read_file(argv[i]);
      if (!answer.ok) return 1;
      // As the bridge does: a text not yet found valid UTF-8 is made so.
      std::string text = answer.text_is_utf8 ? std::move(answer.body)
                                             : quillmere::host::reply_text(std::move(answer.body));
      const std::size_t size = text.size();
      quillmere::host::HeldTexts held;
      const auto ticket = held.hold(std::move(text), quillmere::host::HeldTexts::Clock::now());
      reply_ms.push_back(since(start));
      if (size != content->size() || (size > quillmere::host::kTextPartBytes) != (ticket.parts > 1))
        return 1;
    }
    std::printf("%s read %.2f %.2f reply %.2f %.2f\n", argv[i],
                *std::min_element(read_ms.begin(), read_ms.end()), median(read_ms),
                *std::min_element(reply_ms.begin(), reply_ms.end()), median(reply_ms));
  }
  return 0;
}
