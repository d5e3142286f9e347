#pragma once
// The two halves of the page's way to the bridge. The message handler lives
// in a script world of its own, which only the relay enters, and the relay is
// put into the top-level page alone: a frame inside the page, whatever it
// loads, has no handler to post to.
#include <string_view>

namespace quillmere::host::gtk {

// The script world the handler is registered in.
inline constexpr const char* kBridgeWorld = "quillmere-bridge";

// Runs in kBridgeWorld: carries each call event of the page to the handler
// and its answer back as events, asking for a held text's parts through the
// part handler ("quillmere-part") and joining them.
std::string_view bridge_relay_script();

// Runs in the page's own world: window.webkit.messageHandlers.quillmere with
// the handler's postMessage, made of those events: a promise of the answer's
// envelope, as JSON text, or for a text answer as the object {ok: true, value}.
std::string_view bridge_page_script();

}  // namespace quillmere::host::gtk
