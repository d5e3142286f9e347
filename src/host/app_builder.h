#pragma once
// Assembles the application before the host takes over: managed state, the
// single-instance guard, the services in the order added, the command hook
// and the start-up hook.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "host/app_context.h"
#include "host/app_handle.h"
#include "host/dialog_service.h"
#include "host/service.h"
#include "host/state.h"
#include "platform/result.h"

namespace quillmere::host {

class AppBuilder {
 public:
  AppBuilder();
  ~AppBuilder();
  AppBuilder(AppBuilder&&) noexcept;
  AppBuilder& operator=(AppBuilder&&) noexcept;

  // A second value of the same type is a fatal error (exit status 101).
  template <class T, class... Args>
  AppBuilder& manage(Args&&... args) {
    states_->manage<T>(std::forward<Args>(args)...);
    return *this;
  }

  // A later launch hands its arguments and working folder to this instance's
  // `callback` and ends. The guard comes before every service.
  AppBuilder& single_instance_guard(SecondInstanceCallback callback);
  AppBuilder& add_service(std::unique_ptr<Service> service);
  // The dialog service's place among the services (key "dialog"); the host
  // brings the dialog of its own toolkit.
  AppBuilder& add_dialog_service();
  AppBuilder& command_hook(CommandHook hook);
  AppBuilder& setup_hook(SetupHook hook);

  // What was added, in order: "single-instance" first when installed, then
  // the services' keys.
  std::vector<std::string> plugin_order() const;

  // Builds the application from `context`, opens its window and runs the
  // event loop until the window closes or a running instance took over.
  // Defined by the host's toolkit backend (host/gtk).
  Result<void> run(AppContext context, std::vector<std::string> arguments);

  struct Parts;

 private:
  std::unique_ptr<StateManager> states_;
  std::unique_ptr<Parts> parts_;
};

// What the host keeps of the builder.
struct AppBuilder::Parts {
  std::optional<SecondInstanceCallback> second_instance;
  std::vector<std::unique_ptr<Service>> services;
  CommandHook command_hook;
  SetupHook setup_hook;
};

}  // namespace quillmere::host
