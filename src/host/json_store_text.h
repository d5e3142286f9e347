#pragma once
// The text forms of a settings store: the file's content, and a stored value
// as the page receives it.
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace quillmere::host {

// The file's content: an object pretty-printed with two spaces, non-ASCII as
// plain UTF-8, whole numbers without a fraction, no newline at the end.
std::string store_file_text(const nlohmann::json& values);

// The store held by a file's content: the object, or an empty object when the
// text is not JSON or not an object.
nlohmann::json parse_store_file_text(std::string_view text);

// Writes `value` as compact JSON text; strings through the one JSON writer.
void append_value_text(std::string& out, const nlohmann::json& value);

// A whole number that arrived as a float (16.0) becomes an integer, so it is
// written as 16; every other value is left as it is.
void normalize_whole_numbers(nlohmann::json& value);

}  // namespace quillmere::host
