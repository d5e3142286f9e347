// The work that needs a large stack, on a thread of its own on Windows.
#include <windows.h>

#include "platform/stack_thread.h"
#include "test_runner.h"

namespace {

TEST_CASE(work_runs_on_its_own_thread_with_the_stack_asked_for) {
  const DWORD caller = ::GetCurrentThreadId();
  DWORD worker = caller;
  ULONG_PTR low = 0;
  ULONG_PTR high = 0;
  const auto ran = quillmere::platform::run_on_own_thread(8 * 1024 * 1024, "test", [&] {
    worker = ::GetCurrentThreadId();
    ::GetCurrentThreadStackLimits(&low, &high);
  });
  REQUIRE(ran);
  // Returned only once the work was done.
  CHECK(worker != caller);
  CHECK(high - low >= 8u * 1024 * 1024);
}

}  // namespace
