// Starting a desktop helper program: its exit status, or nothing when it is
// not installed.
#include <gtest/gtest.h>

#include "platform/linux/run_program.h"

namespace {

using quillmere::platform::run_program;

TEST(RunProgram, AnswersTheExitStatusOrNothingWhenMissing) {
  EXPECT_EQ(run_program("sh", {"-c", "exit 0"}), 0);
  EXPECT_EQ(run_program("sh", {"-c", "exit 3"}), 3);
  EXPECT_EQ(run_program("sh", {"-c", "kill -9 $$"}), -1);
  EXPECT_EQ(run_program("quillmere-no-such-program", {}), std::nullopt);
  // Its input is empty and its output goes nowhere.
  EXPECT_EQ(run_program("sh", {"-c", "read line; test -z \"$line\""}), 0);
}

}  // namespace
