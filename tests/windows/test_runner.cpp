/*
 * Runs the selected cases one after another and turns the counts into the exit code. main clears
 * current_failed before each body, fail sets it from a check or from main's catch handlers, and
 * main reads it afterwards, so a case counts once however many checks failed.
 */
#include "test_runner.h"

#include <cstring>
#include <exception>

namespace wintest {
namespace {
bool current_failed = false;
}

// The local static is built on the first call, so registrations from other source files can append
// during static initialization in whatever order those files initialize.
std::vector<Case>& cases() {
  static std::vector<Case> all;
  return all;
}

void fail(const char* file, int line, const std::string& what) {
  current_failed = true;
  std::cout << "  " << file << ":" << line << ": " << what << std::endl;
}

}  // namespace wintest

// With arguments, runs only the cases whose names contain one of them.
int main(int argc, char** argv) {
  int passed = 0;
  int failed = 0;
  for (const auto& test : wintest::cases()) {
    bool selected = argc < 2;
    // A case-sensitive substring match; an empty argument selects every case.
    for (int i = 1; i < argc; ++i) selected = selected || std::strstr(test.name, argv[i]);
    if (!selected) continue;
    wintest::current_failed = false;
    std::cout << "[ RUN  ] " << test.name << std::endl;
    try {
      test.body();
    } catch (const std::exception& e) {
      wintest::fail(__FILE__, __LINE__, std::string("exception: ") + e.what());
    } catch (...) {
      wintest::fail(__FILE__, __LINE__, "unknown exception");
    }
    std::cout << (wintest::current_failed ? "[ FAIL ] " : "[  OK  ] ") << test.name << std::endl;
    (wintest::current_failed ? failed : passed) += 1;
  }
  std::cout << passed << " passed, " << failed << " failed" << std::endl;
  return failed == 0 ? 0 : 1;
}
