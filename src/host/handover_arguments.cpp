/*
 * Puts a marker before each argument but the first, the program's name, and takes it off again on
 * the other side.
 */
#include "host/handover_arguments.h"

namespace quillmere::host {
namespace {

constexpr char kMarker = '+';

}  // namespace

std::vector<std::string> mark_handover_arguments(const std::vector<std::string>& arguments) {
  std::vector<std::string> marked;
  marked.reserve(arguments.size());
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    marked.push_back(i == 0 ? arguments[i] : kMarker + arguments[i]);
  }
  return marked;
}

std::vector<std::string> unmark_handover_arguments(std::vector<std::string> arguments) {
  for (std::size_t i = 1; i < arguments.size(); ++i) {
    // Only one marker goes, so "+a", sent as "++a", comes back whole; an unmarked argument stays
    // as it is.
    if (!arguments[i].empty() && arguments[i].front() == kMarker) arguments[i].erase(0, 1);
  }
  return arguments;
}

}  // namespace quillmere::host
