/*
 * Converts UTF-8 text to terminated UTF-16 and lays those units out as registry bytes.
 */
#include "commands/registry_value.h"

#include "platform/registry.h"
#include "platform/utf8.h"

namespace quillmere_lib::commands {

WideText to_utf16z(std::string_view text) {
  WideText wide = quillmere::platform::utf8_to_utf16(text);
  wide.push_back(u'\0');
  return wide;
}

RegistryValue to_reg_sz(std::string_view text) {
  const WideText wide = to_utf16z(text);
  // The size counts the terminator: "md" is three units, so six bytes, 6D 00 64 00 00 00.
  RegistryValue value{std::vector<std::uint8_t>(wide.size() * 2),
                      quillmere::platform::registry::kRegSz};
  for (std::size_t i = 0; i < wide.size(); ++i) {
    value.bytes[2 * i] = static_cast<std::uint8_t>(wide[i] & 0xFF);
    value.bytes[2 * i + 1] = static_cast<std::uint8_t>(wide[i] >> 8);
  }
  return value;
}

}  // namespace quillmere_lib::commands
