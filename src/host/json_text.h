#pragma once
// The one JSON writer of the native side. Answers and event payloads are written
// by hand in exactly this form: only '"', '\\' and U+0000..U+001F are escaped
// (\b \t \n \f \r short forms, others as \u00XX in lower-case hex); every other
// byte is copied, so UTF-8 passes through unchanged. No tree is ever built for
// a document's text.
#include <string>
#include <string_view>

namespace quillmere::host::json {

// Appends `text` as a JSON string literal (with its quotes) to `out`.
void append_string(std::string& out, std::string_view text);

// `text` as a JSON string literal.
std::string string(std::string_view text);

inline constexpr std::string_view kNull = "null";

}  // namespace quillmere::host::json
