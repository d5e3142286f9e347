#pragma once
// What commands, hooks and services see of the running application.
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "host/app_context.h"
#include "host/state.h"

namespace quillmere::host {

class DialogService;

// Window operations by label; both are requests the host may fail silently.
class WindowHandle {
 public:
  virtual ~WindowHandle() = default;
  virtual void unminimize() = 0;
  virtual void set_focus() = 0;
};

class ApplicationHandle {
 public:
  virtual ~ApplicationHandle() = default;

  virtual StateManager& states() = 0;
  template <class T>
  T& state() {
    return states().template get<T>();
  }

  // Sends an event to every listener the page has now; from any thread.
  // `payload_json` is JSON text. Events reach the page on the main thread in
  // the order they were emitted. Returns false when the event could not be
  // queued (the application is shutting down).
  virtual bool emit_event(std::string_view name, std::string payload_json) = 0;

  // Main thread only.
  virtual WindowHandle* find_window(std::string_view label) = 0;

  // Runs `work` on the task runtime's worker threads; returns at once.
  virtual void spawn_task(std::function<void()> work) = 0;

  // Runs `work` on the main thread (queued; from any thread).
  virtual void run_on_main(std::function<void()> work) = 0;

  virtual DialogService& dialogs() = 0;

  // The process's arguments as UTF-8 text, element 0 the program path.
  virtual const std::vector<std::string>& arguments() = 0;

  // The configuration the application was built from (its product name,
  // identifier, version and windows).
  virtual const AppConfig& config() = 0;
};

struct CommandRequest;
// Offered every command call that is not a service call, on the main thread.
// Returns true when it took the request (moved out of it and answers it);
// false leaves it untouched, and the host answers "Command <name> not found".
using CommandHook = std::function<bool(ApplicationHandle&, CommandRequest&)>;
// Runs once on the main thread after the window exists, before any command.
using SetupHook = std::function<void(ApplicationHandle&)>;
// A later launch's arguments (element 0 its program path) and working folder.
using SecondInstanceCallback =
    std::function<void(ApplicationHandle&, std::vector<std::string> args, std::string cwd)>;

}  // namespace quillmere::host
