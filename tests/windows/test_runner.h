/*
 * Provides the macros that cases are written with. TEST_CASE defines a function and a static
 * Registration that appends it to cases() during static initialization. CHECK and CHECK_EQ report
 * through fail and let the body go on, while REQUIRE also returns from it.
 */
#pragma once
// A small test runner for the Windows test executable: cases register
// themselves, run in the order of their files, and the last line printed is
// "N passed, N failed".
#include <functional>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

namespace wintest {

struct Case {
  // Held as a bare pointer, so the text must outlive the list; TEST_CASE passes a string literal,
  // which does.
  const char* name;
  void (*body)();
};

std::vector<Case>& cases();
// Marks the running case failed and prints where and why.
void fail(const char* file, int line, const std::string& what);

struct Registration {
  Registration(const char* name, void (*body)()) { cases().push_back({name, body}); }
};

template <class T>
std::string shown(const T& value) {
  // Discards the branch that does not fit T, so CHECK_EQ also compiles for types without
  // operator<<.
  if constexpr (requires(std::ostream & o) { o << value; }) {
    std::ostringstream out;
    out << value;
    return out.str();
  } else {
    return "(value)";
  }
}

}  // namespace wintest

#define WINTEST_CAT2(a, b) a##b
// The extra level expands macro arguments before ## pastes them.
#define WINTEST_CAT(a, b) WINTEST_CAT2(a, b)
// TEST_CASE(opens) declares opens, registers it through registration_opens under the name "opens",
// then starts its definition, so the braces that follow become the body. Being static, the same
// name can recur in another source file.
#define TEST_CASE(name)                                                         \
  static void name();                                                           \
  static ::wintest::Registration WINTEST_CAT(registration_, name)(#name, name); \
  static void name()

// The do/while makes the macro a single statement, so it can stand before an else.
#define CHECK(condition)                                                            \
  do {                                                                              \
    if (!(condition)) ::wintest::fail(__FILE__, __LINE__, "CHECK(" #condition ")"); \
  } while (0)

// Binding to references evaluates each argument once, so side effects do not repeat when the
// message is built.
#define CHECK_EQ(actual, expected)                                                        \
  do {                                                                                    \
    const auto& check_actual_ = (actual);                                                 \
    const auto& check_expected_ = (expected);                                             \
    if (!(check_actual_ == check_expected_)) {                                            \
      ::wintest::fail(                                                                    \
          __FILE__, __LINE__,                                                             \
          #actual " == " #expected "\n    actual:   " + ::wintest::shown(check_actual_) + \
              "\n    expected: " + ::wintest::shown(check_expected_));                    \
    }                                                                                     \
  } while (0)

// Ends the running case when `condition` does not hold.
#define REQUIRE(condition)                                            \
  do {                                                                \
    if (!(condition)) {                                               \
      ::wintest::fail(__FILE__, __LINE__, "REQUIRE(" #condition ")"); \
      return;                                                         \
    }                                                                 \
  } while (0)
