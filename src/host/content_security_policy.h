#pragma once
// The content-security policy sent with every answer from the page's origin.
#include <string_view>

namespace quillmere::host {

// Documents are outside input, so the page runs only its own scripts: no inline script, no
// eval, scripts, workers and connections from its origin alone, no frames, objects or forms,
// and no <base> to move its relative addresses. Images may also come from the local-image
// route, data: URLs and the web (documents show remote images and badges); inline styles
// stay allowed, because formulas and drawings carry them.
inline constexpr std::string_view kContentSecurityPolicy =
    "default-src 'self'; script-src 'self'; worker-src 'self'; connect-src 'self'; "
    "style-src 'self' 'unsafe-inline'; img-src 'self' quillmere://localfile data: http: https:; "
    "font-src 'self' data:; object-src 'none'; frame-src 'none'; frame-ancestors 'none'; "
    "form-action 'none'; base-uri 'none'";

}  // namespace quillmere::host
