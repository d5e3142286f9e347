/*
 * Wraps getenv as a lookup that copies the value and keeps an empty variable distinct from an
 * unset one.
 */
#include "platform/environment.h"

#include <cstdlib>

namespace quillmere::platform {

EnvironmentLookup process_environment() {
  return [](const char* name) -> std::optional<std::string> {
    const char* value = std::getenv(name);
    if (value == nullptr) return std::nullopt;
    return std::string(value);
  };
}

}  // namespace quillmere::platform
