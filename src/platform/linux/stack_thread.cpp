/*
 * Runs the caller's work on a new pthread and joins it before returning, which is why a plain
 * pointer to the work can be handed over.
 */
#include "platform/stack_thread.h"

#include <pthread.h>

#include "platform/os_error.h"

namespace quillmere::platform {
namespace {

void* run_work(void* work) {
  (*static_cast<const std::function<void()>*>(work))();
  return nullptr;
}

}  // namespace

Result<void> run_on_own_thread(std::size_t stack_size, const char* name,
                               const std::function<void()>& work) {
  pthread_attr_t attributes;
  pthread_attr_init(&attributes);
  pthread_attr_setstacksize(&attributes, stack_size);
  pthread_t thread;
  // pthread_create returns its error number instead of setting errno, so the result itself becomes
  // the code.
  const int failed =
      pthread_create(&thread, &attributes, &run_work, const_cast<std::function<void()>*>(&work));
  pthread_attr_destroy(&attributes);
  if (failed) return failure(os_message(failed), failed);
  pthread_setname_np(thread, name);
  pthread_join(thread, nullptr);
  return {};
}

}  // namespace quillmere::platform
