// Managed state: one value per type, found by type, a second registration fatal.
#include <gtest/gtest.h>

#include "commands/states.h"
#include "host/state.h"

namespace {

using quillmere::host::StateManager;

struct Counter {
  explicit Counter(int start) : value(start) {}
  int value;
};

// Built from 41 and raised through the first reference, the counter must read 42 on the second
// lookup. That holds only if get hands out the stored object itself and not a copy, which the
// address comparison then confirms.
TEST(HostState, ValuesAreBuiltInPlaceAndFoundByType) {
  StateManager states;
  states.manage<Counter>(41);
  states.manage<quillmere_lib::commands::InitialFileState>();
  Counter& counter = states.get<Counter>();
  counter.value++;
  EXPECT_EQ(states.get<Counter>().value, 42);
  EXPECT_EQ(&states.get<Counter>(), &counter);
  EXPECT_FALSE(states.get<quillmere_lib::commands::InitialFileState>().path);
}

TEST(HostState, TypeNamesAreFullyQualified) {
  EXPECT_EQ(quillmere::host::type_name<quillmere_lib::commands::InitialFileState>(),
            "quillmere_lib::commands::InitialFileState");
  EXPECT_EQ(quillmere::host::type_name<quillmere_lib::commands::WatcherState>(),
            "quillmere_lib::commands::WatcherState");
}

TEST(HostStateDeathTest, RegisteringATypeTwiceEndsTheProcessWith101) {
  // In this style googletest starts the test program afresh for the child process instead of only
  // forking, so the child does not depend on threads or locks of the parent.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        StateManager states;
        states.manage<quillmere_lib::commands::InitialFileState>();
        states.manage<quillmere_lib::commands::InitialFileState>();
      },
      ::testing::ExitedWithCode(101),
      "^state for type 'quillmere_lib::commands::InitialFileState' is already being managed\n$");
}

// The manager is fresh, so nothing from other tests is registered. The pattern has no anchors:
// only this part of the message has to match.
TEST(HostStateDeathTest, LookingUpAnUnregisteredTypeEndsTheProcessWith101) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        StateManager states;
        states.get<Counter>();
      },
      ::testing::ExitedWithCode(101), "is not managed");
}

}  // namespace
