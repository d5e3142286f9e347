/*
 * Assembles the application bundle that the host runs from. build_app_context fills the
 * configuration first, because the package name and version are then read back from it, the
 * version text turned into three numbers by parse_version. That parser moves one cursor through
 * the text, and its exception passes through build_app_context to the caller.
 */
#include "config/build_app_context.h"

#include <charconv>
#include <stdexcept>

#include "config/desktop_icons.h"
#include "config/window_icon.h"

namespace quillmere::config {

host::Version parse_version(std::string_view text) {
  int parts[3] = {0, 0, 0};
  const char* at = text.data();
  const char* end = text.data() + text.size();
  for (int i = 0; i < 3; ++i) {
    if (i > 0) {
      if (at == end || *at != '.') throw std::invalid_argument("bad version text");
      ++at;
    }
    const auto [next, error] = std::from_chars(at, end, parts[i]);
    // from_chars takes a minus sign for an int, so "1.-2.0" is refused only by the sign test. A
    // missing digit or a number too large for int sets error.
    if (error != std::errc() || next == at || parts[i] < 0) {
      throw std::invalid_argument("bad version text");
    }
    at = next;
  }
  if (at != end) throw std::invalid_argument("bad version text");
  return {parts[0], parts[1], parts[2]};
}

host::AppContext build_app_context(host::AssetTable assets) {
  host::AppContext context;
  auto& config = context.config;
  config.product_name = kProductName;
  config.version = kVersion;
  config.identifier = kAppIdentifier;
  config.desktop_name = kName;
  config.desktop_icons = desktop_icons();

  host::WindowConfig window;
  window.label = "main";
  window.url = "index.html";
  window.title = kName;
  window.min_width = 600;
  window.min_height = 400;
  window.width = 1200;
  window.height = 800;
  config.windows.push_back(window);

  config.frontend_dist = "../dist";
  config.packaging_icons = {"icons/32x32.png", "icons/128x128.png", "icons/128x128@2x.png",
                            "icons/icon.icns", "icons/icon.ico"};
  config.content_security_policy.reset();

  context.assets = assets;

  context.package.name = config.product_name;
  context.package.version = parse_version(config.version);
  context.package.short_name = kShortName;
  context.package.authors = "you";
  context.package.description = "A Markdown reader";

  context.permissions = permission_authority();
  context.icon = {kWindowIconWidth, kWindowIconHeight, kWindowIconRgba};
  return context;
}

}  // namespace quillmere::config
