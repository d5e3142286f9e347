/*
 * Rewrites the text of mimeapps.list so that one desktop entry is the default for the given types.
 * with_default_application splits the text into lines, replaces matching entries in place, adds
 * those still missing to the default group and joins the lines again. Lines of other groups keep
 * their content.
 */
#include "commands/linux/mimeapps_list.h"

#include <algorithm>
#include <optional>
#include <vector>

namespace quillmere_lib::commands {
namespace {

constexpr std::string_view kDefaultGroup = "[Default Applications]";

std::string_view trimmed(std::string_view text) {
  const auto first = text.find_first_not_of(" \t\r");
  if (first == std::string_view::npos) return {};
  const auto last = text.find_last_not_of(" \t\r");
  return text.substr(first, last - first + 1);
}

std::vector<std::string> lines_of(std::string_view text) {
  std::vector<std::string> lines;
  // A final line feed adds no empty line: "a\nb\n" and "a\nb" both give a and b.
  while (!text.empty()) {
    const auto end = text.find('\n');
    lines.emplace_back(text.substr(0, end));
    if (end == std::string_view::npos) break;
    text.remove_prefix(end + 1);
  }
  return lines;
}

bool is_group_header(std::string_view line) {
  const auto t = trimmed(line);
  return t.size() >= 2 && t.front() == '[' && t.back() == ']';
}

std::string_view key_of(std::string_view line) {
  const auto equals = line.find('=');
  return equals == std::string_view::npos ? std::string_view{} : trimmed(line.substr(0, equals));
}

}  // namespace

std::string with_default_application(std::string_view text, std::string_view desktop_id,
                                     std::span<const std::string> types) {
  std::vector<std::string> lines = lines_of(text);
  std::vector<bool> written(types.size(), false);
  const auto entry = [&](const std::string& type) {
    return type + "=" + std::string(desktop_id) + ";";
  };

  bool in_default_group = false;
  std::optional<std::size_t> insert_after;  // last non-blank line of the first such group
  bool first_group_done = false;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    std::string& line = lines[i];
    if (is_group_header(line)) {
      // Leaving the first default group fixes the insertion point; a second such group still has
      // its entries replaced but takes no new ones.
      if (in_default_group) first_group_done = true;
      in_default_group = trimmed(line) == kDefaultGroup;
      if (in_default_group && !first_group_done) insert_after = i;
      continue;
    }
    if (!in_default_group) continue;
    if (!first_group_done && !trimmed(line).empty()) insert_after = i;
    const auto key = key_of(line);
    const auto found = std::find(types.begin(), types.end(), key);
    if (key.empty() || found == types.end()) continue;
    // The whole line goes, former handlers included, and a type listed twice is replaced twice.
    line = entry(*found);
    written[static_cast<std::size_t>(found - types.begin())] = true;
  }

  std::vector<std::string> missing;
  for (std::size_t t = 0; t < types.size(); ++t) {
    if (!written[t]) missing.push_back(entry(types[t]));
  }
  if (insert_after) {
    // With the header at index 0, text/markdown at 1 and a blank line at 2, insert_after is 1 and
    // the missing types go in at index 2, ahead of the blank line.
    lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(*insert_after + 1), missing.begin(),
                 missing.end());
  } else {
    // Sets the new group off from existing text by a blank line; an empty file starts with the
    // header at once.
    if (!lines.empty() && !trimmed(lines.back()).empty()) lines.emplace_back();
    lines.emplace_back(kDefaultGroup);
    lines.insert(lines.end(), missing.begin(), missing.end());
  }

  std::string out;
  for (const auto& line : lines) out += line + "\n";
  return out;
}

}  // namespace quillmere_lib::commands
