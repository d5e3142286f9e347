#pragma once
// The texts that cross the bridge: the page's call {name, args}, the reply
// envelope, and the script that delivers an event.
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "host/command.h"

namespace quillmere::host {

struct BridgeCall {
  std::string name;
  nlohmann::json args = nlohmann::json::object();
};

// Nothing when the text is not an object with a string `name`. `args` is
// taken as sent, whatever its type; absent or null, it is an empty object.
std::optional<BridgeCall> parse_bridge_call(std::string_view json_text);

// {"ok":true,"value":<value as JSON>} or {"ok":false,"error":"<message>"};
// always valid UTF-8 so that the page can take it as a string.
std::string reply_envelope(const CommandReply& reply);

// The value of a text answer as the page gets it: `text` itself when it is
// valid UTF-8, otherwise with each ill-formed sequence replaced by U+FFFD.
std::string reply_text(std::string text);

// Runs the page's event entry point with the name, the payload JSON and the
// page's numbers of the handlers it goes to.
std::string event_script(std::string_view name, std::string_view payload_json,
                         std::span<const std::int64_t> handlers);

}  // namespace quillmere::host
