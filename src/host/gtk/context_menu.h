#pragma once
// The web view's context menu holds what a reader needs: Copy while text is
// selected, and Select All. Navigation items never appear: Reload would throw
// away every open tab, Back and Forward would leave the page.
#include <webkit2/webkit2.h>

namespace quillmere::host::gtk {

void limit_context_menu(WebKitWebView* view);

}  // namespace quillmere::host::gtk
