#pragma once
// Texts in the forms the wide-character registry calls take.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace quillmere_lib::commands {

// UTF-16 code units followed by exactly one 0 unit; the 0 unit is part of the
// string's size.
using WideText = std::u16string;

// The data of one value to be written.
struct RegistryValue {
  std::vector<std::uint8_t> bytes;
  std::uint32_t type;
};

// `text` (UTF-8, no U+0000) as UTF-16, with the terminating 0 unit; an
// ill-formed sequence becomes U+FFFD.
WideText to_utf16z(std::string_view text);

// `text` as REG_SZ data: its wide form, terminator included, two bytes per
// unit, low byte first.
RegistryValue to_reg_sz(std::string_view text);

}  // namespace quillmere_lib::commands
