/*
 * Finds the Markdown type, if there is one, that the MIME databases give a file-name pattern, and
 * writes the XML for a new type. markdown_type_for_pattern first builds a TypeTree from the
 * aliases and subclasses of all databases, then reads each globs2 in turn, using the tree to tell
 * whether a matching type descends from text/markdown.
 */
#include "commands/linux/mime_database.h"

#include <map>
#include <vector>

namespace quillmere_lib::commands {
namespace {

constexpr std::string_view kMarkdown = "text/markdown";
// Deep enough for any real hierarchy; a loop in the files ends here too.
constexpr int kMaxAncestry = 16;

// Empty fields are kept, so "a::b" gives three and an empty text gives one. The results are views
// into the caller's text, which must outlive them.
std::vector<std::string_view> fields(std::string_view line, char separator) {
  std::vector<std::string_view> out;
  while (true) {
    const auto end = line.find(separator);
    out.push_back(line.substr(0, end));
    if (end == std::string_view::npos) return out;
    line.remove_prefix(end + 1);
  }
}

template <class Visit>
void for_each_line(std::string_view text, Visit visit) {
  for (auto line : fields(text, '\n')) {
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (line.empty() || line.front() == '#') continue;
    visit(line);
  }
}

std::string ascii_lower(std::string_view text) {
  std::string out(text);
  for (char& c : out) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return out;
}

class TypeTree {
 public:
  explicit TypeTree(std::span<const MimeDatabaseFiles> databases) {
    // The aliases of all databases have to be in place before the second loop, which stores both
    // child and parent by canonical name.
    for (const auto& database : databases) {
      for_each_line(database.aliases, [&](std::string_view line) {
        const auto parts = fields(line, ' ');
        // emplace keeps the first entry, so the more important database wins; parents, by
        // contrast, add up.
        if (parts.size() == 2) aliases_.emplace(parts[0], parts[1]);
      });
    }
    for (const auto& database : databases) {
      for_each_line(database.subclasses, [&](std::string_view line) {
        const auto parts = fields(line, ' ');
        if (parts.size() == 2) parents_[canonical(parts[0])].push_back(canonical(parts[1]));
      });
    }
  }

  std::string canonical(std::string_view type) const {
    const auto found = aliases_.find(std::string(type));
    return found == aliases_.end() ? std::string(type) : found->second;
  }

  // Walks up through the parents, depth first. In a loop such as a to b to a, depth reaches 16 and
  // that branch gives false.
  bool is_markdown(const std::string& type, int depth = 0) const {
    if (type == kMarkdown) return true;
    if (depth == kMaxAncestry) return false;
    const auto found = parents_.find(type);
    if (found == parents_.end()) return false;
    for (const auto& parent : found->second) {
      if (is_markdown(parent, depth + 1)) return true;
    }
    return false;
  }

 private:
  std::map<std::string, std::string> aliases_;
  std::map<std::string, std::vector<std::string>> parents_;
};

bool pattern_matches(std::string_view listed, std::string_view flags, std::string_view pattern) {
  const bool case_sensitive = flags.find("cs") != std::string_view::npos;
  // A listed *.MDX matches *.mdx unless its flags hold cs.
  return case_sensitive ? listed == pattern : ascii_lower(listed) == ascii_lower(pattern);
}

}  // namespace

std::optional<std::string> markdown_type_for_pattern(std::string_view pattern,
                                                     std::span<const MimeDatabaseFiles> databases) {
  const TypeTree tree(databases);
  for (const auto& database : databases) {
    std::optional<std::string> found;
    for_each_line(database.globs2, [&](std::string_view line) {
      // for_each_line cannot be stopped early, so later lines are skipped once a type is found.
      // The weight in the first field is not compared: line order decides.
      if (found) return;
      const auto parts = fields(line, ':');
      if (parts.size() < 3) return;
      const std::string_view flags = parts.size() > 3 ? parts[3] : std::string_view{};
      if (!pattern_matches(parts[2], flags, pattern)) return;
      const std::string type = tree.canonical(parts[1]);
      // The alias is resolved only for the test; the result is the name as globs2 lists it.
      if (tree.is_markdown(type)) found = std::string(parts[1]);
    });
    if (found) return found;
  }
  return std::nullopt;
}

std::string markdown_package_xml(std::string_view type, std::string_view pattern,
                                 std::string_view comment) {
  return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
         "<mime-info xmlns=\"http://www.freedesktop.org/standards/shared-mime-info\">\n"
         "  <mime-type type=\"" +
         std::string(type) + "\">\n" + "    <comment>" + std::string(comment) + "</comment>\n" +
         "    <sub-class-of type=\"" + std::string(kMarkdown) + "\"/>\n" + "    <glob pattern=\"" +
         std::string(pattern) + "\"/>\n" +
         "  </mime-type>\n"
         "</mime-info>\n";
}

}  // namespace quillmere_lib::commands
