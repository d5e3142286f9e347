/*
 * Starts the application: run sets the identifier, assembles the builder, builds the context on a
 * separate thread and hands both the context and the arguments to the builder. The hooks installed
 * here route page commands to dispatch_command and command-line documents to the start-up file
 * code. Failures reported by these steps end in fatal, which exits without unwinding.
 */
#include "lib/run.h"

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>

#include "commands/states.h"
#include "config/build_app_context.h"
#include "host/file_system_service.h"
#include "host/gtk/uri_launcher.h"
#include "host/json_store.h"
#include "host/shell_service.h"
#include "host/url_opener.h"
#include "lib/dispatch.h"
#include "lib/startup_file.h"
#include "platform/registry.h"
#include "platform/stack_thread.h"
#include "platform/utf8.h"

namespace quillmere_lib {
namespace {

using quillmere::host::AppContext;
using quillmere::host::AssetTable;

constexpr std::size_t kContextThreadStack = std::size_t{8} * 1024 * 1024;

[[noreturn]] void fatal(const std::string& message) {
  std::fprintf(stderr, "%s\n", message.c_str());
  std::fflush(stderr);
  std::_Exit(101);
}

}  // namespace

// The bundle is built on a thread of its own with a large stack; the caller
// waits for it at once.
AppContext build_context_on_own_thread(AssetTable assets, ContextBuilder build) {
  std::optional<AppContext> context;
  // The lambda fills the local context by reference, which works only because this call waits for
  // the thread to finish.
  const auto built =
      quillmere::platform::run_on_own_thread(kContextThreadStack, "app-context", [&] {
        try {
          context.emplace(build(assets));
        } catch (...) {
          // An empty context is how the failure reaches the calling thread, where it becomes
          // fatal.
          context.reset();
        }
      });
  if (!built) fatal("unable to create thread with 8MiB stack: " + built.error().text);
  if (!context) fatal("the generated application context failed to build");
  return std::move(*context);
}

bool single_instance_wanted(const char* snap_value) {
  // Null is tested first because the UTF-8 check needs an actual string.
  return snap_value == nullptr || !quillmere::platform::is_valid_utf8(snap_value);
}

quillmere::host::AppBuilder assemble_application(bool with_guard) {
  using namespace quillmere::host;
  AppBuilder builder;
  builder.manage<commands::WatcherState>();
  if (with_guard) builder.single_instance_guard(&on_second_instance);
  builder.add_service(std::make_unique<JsonStoreService>(quillmere::config::kAppIdentifier));
  builder.add_service(std::make_unique<ShellService>(gtk::system_uri_launcher()));
  builder.add_service(std::make_unique<FileSystemService>());
  builder.add_dialog_service();
  // Its window listener skips clicks that the shell service's body listener has already cancelled,
  // so one click does not open a link twice.
  builder.add_service(std::make_unique<UrlOpenerService>(gtk::system_uri_launcher()));
  // The set-up hook below, capture_initial_file, looks this state up to store the path.
  builder.manage<commands::InitialFileState>();
  builder.command_hook(&dispatch_command);
  builder.setup_hook(&capture_initial_file);
  return builder;
}

int run(std::vector<std::string> arguments) {
  quillmere::platform::registry::set_app_identifier(quillmere::config::kAppIdentifier);
  auto builder = assemble_application(single_instance_wanted(std::getenv("SNAP")));
  AppContext context =
      build_context_on_own_thread(AssetTable::embedded(), &quillmere::config::build_app_context);
  if (auto ran = builder.run(std::move(context), std::move(arguments)); !ran) {
    fatal("error while running the application: " + ran.error().text);
  }
  return 0;
}

}  // namespace quillmere_lib
