/*
 * Decides by text alone whether a link target fits the fixed shell rule or a '*' pattern.
 */
#include "host/link_patterns.h"

#include <regex>
#include <string>

namespace quillmere::host {

bool shell_accepts_target(std::string_view target) {
  // Static, so the expression is compiled on the first call only.
  static const std::regex kPattern(R"(^((mailto:\w+)|(tel:\w+)|(https?://\w+)).+)",
                                   std::regex::ECMAScript | std::regex::optimize);
  const std::string text(target);
  return std::regex_search(text, kPattern, std::regex_constants::match_continuous);
}

bool glob_matches(std::string_view pattern, std::string_view text) {
  // Greedy match with one backtrack point: the most recent '*'.
  std::size_t p = 0, t = 0;
  std::size_t star = std::string_view::npos, resume = 0;
  while (t < text.size()) {
    if (p < pattern.size() && pattern[p] == '*') {
      star = p++;
      resume = t;
    } else if (p < pattern.size() && pattern[p] == text[t]) {
      ++p;
      ++t;
    } else if (star != std::string_view::npos) {
      // Let the last '*' take one more character and retry: for "a*c" on "abcc", it grows from "b"
      // to "bc" before the final c matches.
      p = star + 1;
      t = ++resume;
    } else {
      return false;
    }
  }
  while (p < pattern.size() && pattern[p] == '*') ++p;
  return p == pattern.size();
}

}  // namespace quillmere::host
