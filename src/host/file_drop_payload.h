#pragma once
// The payloads of the window's drop event (kFileDropEvent): a drag entering,
// moving over, dropping on and leaving the window.
#include <string>
#include <string_view>
#include <vector>

namespace quillmere::host {

inline constexpr std::string_view kFileDropEvent = "drag-drop";

struct DropPosition {
  double x = 0;  // logical pixels from the window content's top left
  double y = 0;
};

std::string drag_enter_payload(const std::vector<std::string>& paths, DropPosition at);
std::string drag_over_payload(DropPosition at);
std::string drop_payload(const std::vector<std::string>& paths, DropPosition at);
std::string drag_leave_payload();

// The local paths of a text/uri-list (file: URIs only, percent-decoded);
// comment lines and other schemes are skipped.
std::vector<std::string> paths_from_uri_list(std::string_view uri_list);

}  // namespace quillmere::host
