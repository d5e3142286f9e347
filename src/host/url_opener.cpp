#include "host/url_opener.h"

#include <utility>

#include "host/json_text.h"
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

UrlOpenerService::UrlOpenerService() : UrlOpenerService(system_uri_launcher()) {}

UrlOpenerService::UrlOpenerService(UriLauncher launch) : launch_(std::move(launch)) {}

bool UrlOpenerService::handle(std::string_view command, const nlohmann::json& args,
                              ReplyHandle& reply) {
  if (command != "open_url") return false;
  const auto url = args.find("url");
  if (url == args.end() || !url->is_string()) {
    reply.reply(
        CommandReply::failure("invalid args `url` for command `open_url`: expected a string"));
    return true;
  }
  const std::string& address = url->get_ref<const std::string&>();
  if (!opener_scope_allows(address)) {
    reply.reply(CommandReply::failure("Not allowed to open url " + address));
    return true;
  }
  if (auto failure = launch_(address)) {
    reply.reply(CommandReply::failure(std::move(*failure)));
    return true;
  }
  reply.reply(CommandReply::success(std::string(json::null)));
  return true;
}

std::string UrlOpenerService::page_script() const { return link_page_script(kWindowListener); }

}  // namespace quillmere::host
