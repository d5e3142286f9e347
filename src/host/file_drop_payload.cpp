/*
 * Writes the drag-and-drop payloads as JSON text by hand and reads dropped file paths from a URI
 * list. Entering and dropping share one layout with paths and position; moving over carries the
 * position alone, and leaving carries neither.
 */
#include "host/file_drop_payload.h"

#include <cstdio>

#include "host/json_text.h"
#include "host/percent_decoding.h"
#include "platform/utf8.h"

namespace quillmere::host {
namespace {

// Seventeen significant digits let the reader get back the very same double, while %g drops
// trailing zeros, so 12 is written as 12.
void append_number(std::string& out, double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%.17g", value);
  out += text;
}

void append_position(std::string& out, DropPosition at) {
  out += R"("position":{"x":)";
  append_number(out, at.x);
  out += R"(,"y":)";
  append_number(out, at.y);
  out += '}';
}

void append_paths(std::string& out, const std::vector<std::string>& paths) {
  out += R"("paths":[)";
  for (std::size_t i = 0; i < paths.size(); ++i) {
    if (i) out += ',';
    // File names are bytes and need not be UTF-8, but JSON text must be.
    json::append_string(out, platform::to_valid_utf8(paths[i]));
  }
  out += "],";
}

std::string with_paths(std::string_view type, const std::vector<std::string>& paths,
                       DropPosition at) {
  std::string out = R"({"type":")" + std::string(type) + "\",";
  append_paths(out, paths);
  append_position(out, at);
  return out + '}';
}

}  // namespace

std::string drag_enter_payload(const std::vector<std::string>& paths, DropPosition at) {
  return with_paths("enter", paths, at);
}

std::string drag_over_payload(DropPosition at) {
  std::string out = R"({"type":"over",)";
  append_position(out, at);
  return out + '}';
}

std::string drop_payload(const std::vector<std::string>& paths, DropPosition at) {
  return with_paths("drop", paths, at);
}

std::string drag_leave_payload() { return R"({"type":"leave"})"; }

std::vector<std::string> paths_from_uri_list(std::string_view uri_list) {
  std::vector<std::string> paths;
  while (!uri_list.empty()) {
    auto end = uri_list.find('\n');
    auto line = uri_list.substr(0, end);
    uri_list = end == std::string_view::npos ? std::string_view() : uri_list.substr(end + 1);
    if (line.ends_with('\r')) line.remove_suffix(1);
    if (line.empty() || line.front() == '#' || !line.starts_with("file://")) continue;
    line.remove_prefix(7);
    // "file://host/path": only the local host (empty or "localhost") names a
    // path of this machine.
    const auto slash = line.find('/');
    if (slash == std::string_view::npos) continue;
    const auto host = line.substr(0, slash);
    if (!host.empty() && host != "localhost") continue;
    line.remove_prefix(slash);
    // Decoded only after the split, so an encoded slash cannot pass for the end of the host.
    paths.push_back(percent_decode_lenient(line));
  }
  return paths;
}

}  // namespace quillmere::host
