#pragma once
// When QUILLMERE_REQUEST_LOG names a file, every request that the web view makes
// to the page's own schemes is appended to it, one URL a line. The end-to-end
// tests count the page's requests with it: the web view's resource timing
// leaves custom schemes out.
#include <string_view>

namespace quillmere::host::gtk {

void log_request(std::string_view url);

}  // namespace quillmere::host::gtk
