#pragma once
// The compiled-in application bundle the host builds the window from.
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "host/asset_table.h"
#include "host/permission_authority.h"

namespace quillmere::host {

struct WindowConfig {
  std::string label = "main";
  std::string url = "index.html";  // relative to the page's origin
  std::string title;
  int width = 800;  // logical pixels
  int height = 600;
  int min_width = 0;
  int min_height = 0;
};

// One PNG of the program's icon, `size` pixels square.
struct DesktopIcon {
  int size = 0;
  std::span<const unsigned char> png;
};

struct AppConfig {
  std::string product_name;
  std::string version;
  std::string identifier;  // names the data folders and the single-instance guard
  std::string desktop_name;  // the name the desktop lists the program by
  std::span<const DesktopIcon> desktop_icons;  // compiled in, for the desktop registration
  std::vector<WindowConfig> windows;
  std::optional<std::string> content_security_policy;  // none: pages go out unchanged
  std::string frontend_dist;                           // where the build took the page from
  std::vector<std::string> packaging_icons;
};

struct Version {
  int major = 0;
  int minor = 0;
  int patch = 0;
};

struct PackageInfo {
  std::string name;
  Version version;
  std::string short_name;
  std::string authors;
  std::string description;
};

struct WindowIcon {
  int width = 0;
  int height = 0;
  std::span<const unsigned char> rgba;  // width * height * 4 bytes, straight alpha
};

struct AppContext {
  AppConfig config;
  AssetTable assets;
  PackageInfo package;
  PermissionAuthority permissions;
  WindowIcon icon;
};

}  // namespace quillmere::host
