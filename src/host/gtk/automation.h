#pragma once
// Lets WebKitWebDriver drive the real window when QUILLMERE_AUTOMATION=1, so
// that end-to-end tests can open documents, read the page and press keys.
#include <webkit2/webkit2.h>

namespace quillmere::host::gtk {

bool automation_requested();

// The driver's session gets `view` (the main window's, which must have been
// made with "is-controlled-by-automation") instead of a new one.
void allow_automation(WebKitWebContext* context, WebKitWebView* view);

}  // namespace quillmere::host::gtk
