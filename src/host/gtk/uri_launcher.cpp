/*
 * Returns a launcher that picks its route at each call: the log file if the variable is set and
 * not empty, else the desktop's handler. Both routes report failure as a result with a message.
 */
#include "host/gtk/uri_launcher.h"

#include <gio/gio.h>

#include <cstdlib>
#include <fstream>

namespace quillmere::host::gtk {
namespace {

Result<void> append_to_log(const char* log_path, const std::string& uri) {
  std::ofstream log(log_path, std::ios::app | std::ios::binary);
  log << uri << '\n';
  // Flushed before the check, as a failed write may only show once the buffer is emptied.
  log.flush();
  if (!log) return failure("could not record the address in " + std::string(log_path));
  return {};
}

Result<void> launch_default_handler(const std::string& uri) {
  GError* error = nullptr;
  if (g_app_info_launch_default_for_uri(uri.c_str(), nullptr, &error)) return {};
  std::string message = error != nullptr ? error->message : "could not open " + uri;
  g_clear_error(&error);
  return failure(std::move(message));
}

}  // namespace

UriLauncher system_uri_launcher() {
  return [](const std::string& uri) -> Result<void> {
    if (const char* log_path = std::getenv(kOpenLogVariable); log_path != nullptr && *log_path)
      return append_to_log(log_path, uri);
    return launch_default_handler(uri);
  };
}

}  // namespace quillmere::host::gtk
