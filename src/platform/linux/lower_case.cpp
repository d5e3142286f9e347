// Lower-casing through the C library's Unicode tables: those of the C.UTF-8
// locale, made once, so that the user's own locale (a Turkish one, say)
// changes nothing.
#include <locale.h>
#include <wctype.h>

#include "platform/utf8.h"

namespace quillmere::platform {
namespace {

locale_t unicode_locale() {
  static const locale_t kLocale = [] {
    locale_t made = ::newlocale(LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t>(nullptr));
    // Without it the C locale's tables stand in: ASCII letters only.
    return made ? made : ::newlocale(LC_CTYPE_MASK, "C", static_cast<locale_t>(nullptr));
  }();
  return kLocale;
}

}  // namespace

char32_t lower_case_code_point(char32_t c) {
  return static_cast<char32_t>(::towlower_l(static_cast<wint_t>(c), unicode_locale()));
}

}  // namespace quillmere::platform
