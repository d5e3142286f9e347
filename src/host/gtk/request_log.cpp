/*
 * Appends each URL to the file named by the environment, reopening it per call; unset or empty
 * means no logging.
 */
#include "host/gtk/request_log.h"

#include <cstdlib>
#include <fstream>

namespace quillmere::host::gtk {

void log_request(std::string_view url) {
  const char* path = std::getenv("QUILLMERE_REQUEST_LOG");
  if (path == nullptr || *path == '\0') return;
  std::ofstream(path, std::ios::app) << url << '\n';
}

}  // namespace quillmere::host::gtk
