#pragma once
// A seam of the Linux registry store for tests: every call is shown to the
// filter first, which may refuse it with a status (as Windows refuses with
// ERROR_ACCESS_DENIED) or just take note of it.
#include <functional>
#include <string>

#include "platform/registry.h"

namespace quillmere::platform::registry {

enum class RegistryOperation {
  kCreateKey,
  kOpenKey,
  kSetValue,
  kQueryValue,
  kDeleteTree,
  kCloseKey
};

struct RegistryCall {
  RegistryOperation operation;
  std::string key_path;    // the key acted on, from HKEY_CURRENT_USER, levels joined by '\'
  std::string value_name;  // set_value / query_value only
};

// Nonzero refuses the call with that status; an empty filter lets all pass.
using RegistryCallFilter = std::function<Status(const RegistryCall&)>;

void set_registry_call_filter(RegistryCallFilter filter);

}  // namespace quillmere::platform::registry
