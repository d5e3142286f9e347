#pragma once
// The running application on GTK: single-instance guard, services, window,
// bridge and event loop. What commands, hooks and services see of it is the
// ApplicationHandle.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <gtk/gtk.h>

#include "host/app_builder.h"
#include "host/call_router.h"
#include "host/gtk/file_drop_target.h"
#include "host/gtk/main_thread_queue.h"
#include "host/gtk/main_window.h"
#include "host/gtk/script_bridge.h"
#include "host/task_runtime.h"

namespace quillmere::host::gtk {

class GtkHost final : public ApplicationHandle {
 public:
  GtkHost(std::unique_ptr<StateManager> states, std::unique_ptr<AppBuilder::Parts> parts,
          AppContext context, std::vector<std::string> arguments);
  ~GtkHost() override;

  // Succeeds when the window was closed or a running instance took over.
  Result<void> run();

  StateManager& states() override { return *states_; }
  bool emit_event(std::string_view name, std::string payload_json) override;
  WindowHandle* find_window(std::string_view label) override;
  void spawn_task(std::function<void()> work) override;
  void run_on_main(std::function<void()> work) override;
  DialogService& dialogs() override;
  const std::vector<std::string>& arguments() override { return arguments_; }
  const AppConfig& config() override { return context_.config; }

 private:
  static gint on_command_line(GApplication*, GApplicationCommandLine* command_line, gpointer self);
  void open_window();

  std::unique_ptr<StateManager> states_;
  std::unique_ptr<AppBuilder::Parts> parts_;
  AppContext context_;
  std::vector<std::string> arguments_;
  std::vector<std::string> raw_arguments_;  // as the process got them, for the hand-over

  MainThreadQueue queue_;
  TaskRuntime tasks_;
  std::unique_ptr<DialogService> dialogs_;  // the toolkit's own
  std::unique_ptr<CallRouter> router_;
  GtkApplication* application_ = nullptr;
  WebKitWebContext* web_context_ = nullptr;
  WebKitUserContentManager* content_ = nullptr;
  std::unique_ptr<ScriptBridge> bridge_;
  std::unique_ptr<MainWindow> window_;
  std::unique_ptr<FileDropTarget> drops_;
};

}  // namespace quillmere::host::gtk
