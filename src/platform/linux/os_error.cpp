#include "platform/os_error.h"

#include <cstring>

namespace quillmere::platform {

std::string os_message(int code) {
  char buffer[256];
  // The GNU strerror_r returns a pointer that may or may not be `buffer`.
  const char* message = strerror_r(code, buffer, sizeof buffer);
  std::string text = message ? message : "Unknown error";
  while (!text.empty() &&
         (text.back() == ' ' || text.back() == '\n' || text.back() == '\r' || text.back() == '\t'))
    text.pop_back();
  return text;
}

std::string os_error_text(int code) {
  return os_message(code) + " (os error " + std::to_string(code) + ")";
}

}  // namespace quillmere::platform
