/*
 * Pulls a string out of a command's JSON arguments and words the failure when that is not
 * possible. take_string_argument checks in turn for an object, the key and a string value; a value
 * of another type is described by describe_unexpected, which uses float_text for floating point
 * numbers.
 */
#include "commands/command_argument.h"

#include <charconv>
#include <cmath>

namespace quillmere_lib::commands {
namespace {

// Shortest round-trip digits, never in exponent form, with a decimal point
// always shown: 1.0, 0.0000001, 100000000000000000000.0.
std::string float_text(double value) {
  // Returned early because neither text holds a decimal point, so the check below would turn inf
  // into inf.0.
  if (std::isnan(value)) return "NaN";
  if (std::isinf(value)) return value < 0 ? "-inf" : "inf";
  // The longest fixed form of a double runs to some 330 characters, so 512 leaves room and the
  // error code of to_chars goes unread.
  char buffer[512];
  const auto end =
      std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed).ptr;
  std::string text(buffer, end);
  if (text.find('.') == std::string::npos) text += ".0";
  return text;
}

}  // namespace

std::string describe_unexpected(const nlohmann::json& value) {
  using Type = nlohmann::json::value_t;
  switch (value.type()) {
    case Type::null:
      return "null";
    case Type::boolean:
      return std::string("boolean `") + (value.get<bool>() ? "true" : "false") + "`";
    case Type::number_integer:
      return "integer `" + std::to_string(value.get<std::int64_t>()) + "`";
    case Type::number_unsigned:
      return "integer `" + std::to_string(value.get<std::uint64_t>()) + "`";
    case Type::number_float:
      return "floating point `" + float_text(value.get<double>()) + "`";
    case Type::array:
      return "sequence";
    case Type::object:
      return "map";
    case Type::string:
      return "string " + value.dump();
    case Type::binary:
      return "byte array";
    case Type::discarded:
      break;
  }
  return "unit value";
}

quillmere::Result<std::string> take_string_argument(const nlohmann::json& args,
                                                    std::string_view key,
                                                    std::string_view command) {
  const auto fail = [&](std::string reason) {
    return quillmere::failure("invalid args `" + std::string(key) + "` for command `" +
                              std::string(command) + "`: " + std::move(reason));
  };
  const auto missing = [&] {
    return fail("command " + std::string(command) + " missing required key " + std::string(key));
  };
  // Arguments that are no object count as a missing key: null for read_file gives "invalid args
  // `path` for command `read_file`: command read_file missing required key path".
  if (!args.is_object()) return missing();
  const auto found = args.find(std::string(key));
  if (found == args.end()) return missing();
  // A key that is present but holds null lands here, not in the missing case, and reads "invalid
  // type: null, expected a string".
  if (!found->is_string())
    return fail("invalid type: " + describe_unexpected(*found) + ", expected a string");
  return found->get_ref<const std::string&>();
}

}  // namespace quillmere_lib::commands
