// Lower-casing through the system's invariant-locale tables, which do not
// change with the user's language. Linguistic casing is Unicode's; the
// default, file-system casing leaves letters such as U+212A KELVIN SIGN alone.
#include <windows.h>

#include "platform/utf8.h"

namespace quillmere::platform {

char32_t lower_case_code_point(char32_t c) {
  wchar_t units[2];
  int count = 1;
  if (c > 0xFFFF) {
    units[0] = static_cast<wchar_t>(0xD800 + ((c - 0x10000) >> 10));
    units[1] = static_cast<wchar_t>(0xDC00 + ((c - 0x10000) & 0x3FF));
    count = 2;
  } else {
    units[0] = static_cast<wchar_t>(c);
  }
  wchar_t lowered[2];
  // A code point whose lower case takes another number of units stays as it is.
  if (::LCMapStringEx(LOCALE_NAME_INVARIANT, LCMAP_LOWERCASE | LCMAP_LINGUISTIC_CASING, units,
                      count, lowered, count, nullptr, nullptr, 0) != count) {
    return c;
  }
  if (count == 1) return lowered[0];
  return 0x10000 + ((static_cast<char32_t>(lowered[0]) - 0xD800) << 10) +
         (static_cast<char32_t>(lowered[1]) - 0xDC00);
}

}  // namespace quillmere::platform
