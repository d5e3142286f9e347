/*
 * Ends the process when a type is registered twice or looked up unregistered, naming the type on
 * standard error.
 */
#include "host/state.h"

#include <cstdio>
#include <cstdlib>
#include <string>

namespace quillmere::host {

void StateManager::already_managed(std::string_view type) {
  const std::string message = "state for type '" + std::string(type) + "' is already being managed";
  std::fprintf(stderr, "%s\n", message.c_str());
  std::fflush(stderr);
  // _Exit need not flush open streams, hence the explicit flush before it.
  std::_Exit(101);
}

void StateManager::not_managed(std::string_view type) {
  const std::string message = "state for type '" + std::string(type) + "' is not managed";
  std::fprintf(stderr, "%s\n", message.c_str());
  std::fflush(stderr);
  std::_Exit(101);
}

}  // namespace quillmere::host
