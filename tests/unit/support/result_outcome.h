#pragma once
// What a Result says, as one text a test can compare: "ok" or the failure's
// text.
#include <string>

#include "platform/result.h"

namespace quillmere_test {

template <class T>
std::string outcome(const quillmere::Result<T>& result) {
  return result ? std::string("ok") : result.error().text;
}

}  // namespace quillmere_test
