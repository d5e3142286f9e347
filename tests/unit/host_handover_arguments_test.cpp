// A later launch's arguments cross to the running instance behind a marker
// that keeps the toolkit's option parser off them, and come back intact.
#include <gtest/gtest.h>

#include "host/handover_arguments.h"

namespace {

using quillmere::host::mark_handover_arguments;
using quillmere::host::unmark_handover_arguments;

TEST(HandoverArguments, NoArgumentLooksLikeAnOptionOnTheWayAndEachComesBackIntact) {
  const std::vector<std::string> arguments = {"/usr/bin/quillmere",
                                              "--gapplication-service",
                                              "--",
                                              "-",
                                              "-h",
                                              "--help",
                                              "",
                                              "+already.md",
                                              "a|b c.md",
                                              "\xFF\xFE.md"};
  const auto marked = mark_handover_arguments(arguments);
  ASSERT_EQ(marked.size(), arguments.size());
  EXPECT_EQ(marked[0], arguments[0]);
  for (std::size_t i = 1; i < marked.size(); ++i) {
    ASSERT_FALSE(marked[i].empty()) << i;
    EXPECT_NE(marked[i].front(), '-') << marked[i];
  }
  EXPECT_EQ(unmark_handover_arguments(marked), arguments);
  EXPECT_TRUE(unmark_handover_arguments({}).empty());
}

}  // namespace
