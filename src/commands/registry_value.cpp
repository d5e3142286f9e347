#include "commands/registry_value.h"

#include "platform/registry.h"

namespace quillmere_lib::commands {

WideText to_utf16z(std::string_view text) {
  WideText wide;
  wide.reserve(text.size() + 1);
  for (std::size_t i = 0; i < text.size();) {
    const auto lead = static_cast<unsigned char>(text[i]);
    const std::size_t length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
    char32_t code_point = length == 1   ? lead
                          : length == 2 ? lead & 0x1F
                          : length == 3 ? lead & 0x0F
                                        : lead & 0x07;
    for (std::size_t k = 1; k < length && i + k < text.size(); ++k) {
      code_point = (code_point << 6) | (static_cast<unsigned char>(text[i + k]) & 0x3F);
    }
    i += length;
    if (code_point > 0xFFFF) {
      code_point -= 0x10000;
      wide.push_back(static_cast<char16_t>(0xD800 + (code_point >> 10)));
      wide.push_back(static_cast<char16_t>(0xDC00 + (code_point & 0x3FF)));
    } else {
      wide.push_back(static_cast<char16_t>(code_point));
    }
  }
  wide.push_back(u'\0');
  return wide;
}

RegistryValue to_reg_sz(std::string_view text) {
  const WideText wide = to_utf16z(text);
  RegistryValue value{std::vector<std::uint8_t>(wide.size() * 2),
                      quillmere::platform::registry::reg_sz};
  for (std::size_t i = 0; i < wide.size(); ++i) {
    value.bytes[2 * i] = static_cast<std::uint8_t>(wide[i] & 0xFF);
    value.bytes[2 * i + 1] = static_cast<std::uint8_t>(wide[i] >> 8);
  }
  return value;
}

}  // namespace quillmere_lib::commands
