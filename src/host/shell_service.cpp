#include "host/shell_service.h"

#include <utility>

#include "host/link_page_script.h"

namespace quillmere::host {
namespace {

// A click anywhere in the body on a web, mail or phone link meant for a new
// window goes to the system instead of a second web view.
constexpr std::string_view kBodyListener = R"js(
  var schemes = ['http://', 'https://', 'mailto:', 'tel:'];
  function onClick(event) {
    var node = event.target;
    var link = node instanceof Element ? node.closest('a') : null;
    if (!link || typeof link.href !== 'string' || link.target !== '_blank') return;
    var address = link.href;
    var known = schemes.some(function (scheme) {
      return address.indexOf(scheme) === 0;
    });
    if (!known) return;
    event.preventDefault();
    post('plugin:shell|open', { path: address });
  }
  function attach() {
    document.body.addEventListener('click', onClick);
  }
  if (document.body) attach();
  else document.addEventListener('DOMContentLoaded', attach);
)js";

}  // namespace

ShellService::ShellService(UriLauncher launch) : LinkService({"open", "path"}, std::move(launch)) {}

std::string ShellService::page_script() const { return link_page_script(kBodyListener); }

}  // namespace quillmere::host
