/*
 * Turns a settings store's JSON tree into text and back. Both writers, the indented file form and
 * the compact form for the page, run floats through normalize_whole_numbers on a copy, so the
 * caller's tree is untouched and 16.0 comes out as 16 either way. Reading file text reports no
 * error: bad input ends as an empty object.
 */
#include "host/json_store_text.h"

#include <cmath>
#include <cstdint>

#include "host/json_text.h"

namespace quillmere::host {
namespace {

// Integers beyond 2^53 are not exact in the page's numbers anyway; leave them
// as the floats they are.
constexpr double kLargestExactWhole = 9007199254740992.0;

}  // namespace

void normalize_whole_numbers(nlohmann::json& value) {
  if (value.is_number_float()) {
    const double number = value.get<double>();
    // The finite and range tests guard the cast below, which is undefined for NaN, infinity or a
    // double outside int64. 16.0 becomes 16, 16.5 stays a float, and -0.0 becomes 0.
    if (std::isfinite(number) && std::trunc(number) == number &&
        std::fabs(number) <= kLargestExactWhole) {
      value = static_cast<std::int64_t>(number);
    }
    return;
  }
  if (value.is_structured()) {
    for (auto& element : value) normalize_whole_numbers(element);
  }
}

std::string store_file_text(const nlohmann::json& values) {
  nlohmann::json copy = values;
  normalize_whole_numbers(copy);
  // With the replace handler, invalid UTF-8 becomes U+FFFD; the default handler would throw.
  return copy.dump(2, ' ', false, nlohmann::json::error_handler_t::replace);
}

nlohmann::json parse_store_file_text(std::string_view text) {
  auto parsed = nlohmann::json::parse(text, nullptr, /*allow_exceptions=*/false);
  // A syntax error yields a discarded value, which is no object either, so one test covers both
  // cases.
  if (!parsed.is_object()) return nlohmann::json::object();
  return parsed;
}

void append_value_text(std::string& out, const nlohmann::json& value) {
  switch (value.type()) {
    case nlohmann::json::value_t::string:
      json::append_string(out, value.get_ref<const std::string&>());
      return;
    case nlohmann::json::value_t::array: {
      out += '[';
      bool first = true;
      for (const auto& element : value) {
        if (!first) out += ',';
        first = false;
        append_value_text(out, element);
      }
      out += ']';
      return;
    }
    case nlohmann::json::value_t::object: {
      out += '{';
      bool first = true;
      for (const auto& [key, element] : value.items()) {
        if (!first) out += ',';
        first = false;
        json::append_string(out, key);
        out += ':';
        append_value_text(out, element);
      }
      out += '}';
      return;
    }
    case nlohmann::json::value_t::number_float: {
      nlohmann::json copy = value;
      normalize_whole_numbers(copy);
      // NaN and infinity are still floats here, and dump() writes them as null.
      out += copy.dump();
      return;
    }
    default:
      // null, booleans and integers have one spelling; discarded values and
      // binary never reach a store, and are written as null.
      out += value.is_discarded() || value.is_binary() ? std::string(json::kNull) : value.dump();
      return;
  }
}

}  // namespace quillmere::host
