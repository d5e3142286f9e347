/*
 * Opens addresses that the permission scope admits, whether asked for by the command or by a click
 * in the page. The injected script only picks out candidate links and posts them as the open_url
 * command; the scope check is made on this side, in allows, against the entries that init fetched.
 */
#include "host/url_opener.h"

#include <algorithm>
#include <utility>

#include "host/app_handle.h"

#include "host/link_page_script.h"
#include "host/link_patterns.h"

namespace quillmere::host {
namespace {

// Runs on the window in the bubbling phase, so a click the page (or the
// shell's body listener) has already handled arrives cancelled and is skipped.
constexpr std::string_view kWindowListener = R"js(
  var schemes = ['http:', 'https:', 'mailto:', 'tel:'];
  window.addEventListener('click', function (event) {
    if (event.defaultPrevented || event.button !== 0 || event.metaKey || event.altKey) return;
    var node = event.target;
    var link = node instanceof Element ? node.closest('a') : null;
    if (!link || typeof link.href !== 'string' || !link.href) return;
    if (link.target !== '_blank' && !event.ctrlKey && !event.shiftKey) return;
    var url;
    try {
      url = new URL(link.href);
    } catch (error) {
      return;
    }
    if (schemes.indexOf(url.protocol) < 0) return;
    event.preventDefault();
    post('plugin:opener|open_url', { url: link.href });
  });
)js";

}  // namespace

bool opener_scope_allows(const ScopeEntries& scope, std::string_view url) {
  const auto matches = [url](const nlohmann::json& entry) {
    const auto pattern = entry.find("url");
    return pattern != entry.end() && pattern->is_string() &&
           glob_matches(pattern->get_ref<const std::string&>(), url);
  };
  // A denied match wins over any allowed one, and an empty allowed list admits nothing. An entry
  // without a string under "url" matches no address in either list.
  return std::ranges::none_of(scope.denied, matches) && std::ranges::any_of(scope.allowed, matches);
}

UrlOpenerService::UrlOpenerService(UriLauncher launch)
    : LinkService({"open_url", "url"}, std::move(launch)) {}

void UrlOpenerService::init(ApplicationHandle& app) {
  // Only a pointer is kept, so the entries must outlive their use by this service.
  scope_ = app.permissions().global_scope(key());
}

bool UrlOpenerService::allows(std::string_view url) const {
  return scope_ && opener_scope_allows(*scope_, url);
}

std::string UrlOpenerService::page_script() const { return link_page_script(kWindowListener); }

}  // namespace quillmere::host
