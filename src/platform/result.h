#pragma once
// The one result type of the native side: a value, or an Error carrying the
// text the user is shown and, when a system call failed, the system's code.
#include <expected>
#include <optional>
#include <string>
#include <utility>

namespace quillmere {

struct Error {
  std::string text;
  std::optional<int> os_code;  // errno on Linux, a Win32 error code on Windows
};

template <class T>
using Result = std::expected<T, Error>;

// The failure of any Result: `return failure("...")`.
inline std::unexpected<Error> failure(std::string text, std::optional<int> os_code = std::nullopt) {
  return std::unexpected<Error>(Error{std::move(text), os_code});
}

}  // namespace quillmere
