#pragma once
// Keeps the window on the application's own origin: navigations and frames
// elsewhere are refused, and no second window is ever opened.
#include <string_view>

#include <webkit2/webkit2.h>

namespace quillmere::host::gtk {

// True for an address on the page's origin (kAppOrigin + "/...").
bool is_app_page_uri(std::string_view uri);

void guard_navigation(WebKitWebView* view);

}  // namespace quillmere::host::gtk
