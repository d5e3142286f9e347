#pragma once
// Taking a string argument out of a command call's arguments object.
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "platform/result.h"

namespace quillmere_lib::commands {

// The string under `key`, copied out of the arguments, or the failure
// "invalid args `<key>` for command `<command>`: <reason>".
quillmere::Result<std::string> take_string_argument(const nlohmann::json& args,
                                                    std::string_view key, std::string_view command);

// How a value that is not a string is named in the reason: "null",
// "boolean `true`", "integer `5`", "floating point `1.5`", "sequence", "map".
std::string describe_unexpected(const nlohmann::json& value);

}  // namespace quillmere_lib::commands
