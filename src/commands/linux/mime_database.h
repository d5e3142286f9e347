#pragma once
// What the shared MIME-info databases say about a file-name pattern, and the
// package that teaches them a new type.
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace quillmere_lib::commands {

// The three files of one database folder (<data dir>/mime) that tell a type
// by name; a missing file is empty text.
struct MimeDatabaseFiles {
  std::string globs2;      // "weight:type:pattern[:flags]" lines
  std::string subclasses;  // "type parent" lines
  std::string aliases;     // "alias type" lines
};

// The first Markdown type (text/markdown, or a type that descends from it)
// that the databases, most important first, give files named by `pattern`.
// Other types claiming the pattern are passed over.
std::optional<std::string> markdown_type_for_pattern(std::string_view pattern,
                                                     std::span<const MimeDatabaseFiles> databases);

// A package defining `type` as a kind of text/markdown for files named by
// `pattern`, at the default weight so that other claims on the pattern are
// settled by the files' contents.
std::string markdown_package_xml(std::string_view type, std::string_view pattern,
                                 std::string_view comment);

}  // namespace quillmere_lib::commands
