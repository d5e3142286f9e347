#include "host/gtk/gtk_host.h"

#include <filesystem>

#include "host/app_origin.h"
#include "host/file_drop_payload.h"
#include "host/gtk/app_scheme.h"
#include "host/gtk/automation.h"
#include "host/gtk/context_menu.h"
#include "host/gtk/file_dialog.h"
#include "host/gtk/navigation_guard.h"
#include "host/gtk/page_rendering.h"
#include "host/handover_arguments.h"
#include "platform/utf8.h"

namespace quillmere::host {

Result<void> AppBuilder::run(AppContext context, std::vector<std::string> arguments) {
  // The host lives until the process ends: command tasks may still be
  // running (or waiting on a dialog) when the loop is over.
  auto* host = new gtk::GtkHost(std::move(states_), std::move(parts_), std::move(context),
                                std::move(arguments));
  return host->run();
}

namespace gtk {
namespace {

std::string folder_for(const char* base, const std::string& identifier, const char* leaf) {
  return (std::filesystem::path(base) / identifier / leaf).string();
}

}  // namespace

GtkHost::GtkHost(std::unique_ptr<StateManager> states, std::unique_ptr<AppBuilder::Parts> parts,
                 AppContext context, std::vector<std::string> arguments)
    : states_(std::move(states)),
      parts_(std::move(parts)),
      context_(std::move(context)),
      raw_arguments_(std::move(arguments)),
      dialogs_(make_gtk_dialog_service()),
      events_([this](const std::string& script) {
        if (bridge_) bridge_->run_script(script);
      }) {
  for (const auto& argument : raw_arguments_)
    arguments_.push_back(platform::to_valid_utf8(argument));
  // The event service belongs to the host itself, not to the added services.
  std::vector<Service*> services{&events_};
  for (const auto& service : parts_->services) services.push_back(service.get());
  router_ =
      std::make_unique<CallRouter>(context_.permissions, std::move(services), parts_->command_hook);
}

GtkHost::~GtkHost() {
  queue_.close();
  drops_.reset();
  window_.reset();
  bridge_.reset();
  if (content_) g_object_unref(content_);
  if (web_context_) g_object_unref(web_context_);
  if (application_) g_object_unref(application_);
}

Result<void> GtkHost::run() {
  const std::string identifier = context_.config.identifier;
  const bool guarded = parts_->second_instance.has_value();
  auto flags = G_APPLICATION_HANDLES_COMMAND_LINE;
  if (!guarded) flags = static_cast<GApplicationFlags>(flags | G_APPLICATION_NON_UNIQUE);
  // Before any thread of the toolkit or the engine reads the environment.
  choose_page_rendering();
  // The toolkit would end the process itself (status 1) without a display.
  if (!gtk_init_check(nullptr, nullptr)) return failure("cannot open the display");
  application_ = gtk_application_new(identifier.c_str(), flags);
  g_signal_connect(application_, "command-line", G_CALLBACK(on_command_line), this);

  // The guard decides here: with a session bus, the first launch owns the
  // identifier's name and later ones find it; without a bus every launch is
  // an instance of its own.
  GError* error = nullptr;
  if (!g_application_register(G_APPLICATION(application_), nullptr, &error)) {
    std::string message = error ? error->message : "cannot register the application";
    g_clear_error(&error);
    return failure(std::move(message));
  }
  if (g_application_get_is_remote(G_APPLICATION(application_))) {
    // Hand every argument, intact, and the working folder to the running
    // instance; it answers once its callback has returned.
    std::vector<std::string> marked = mark_handover_arguments(raw_arguments_);
    std::vector<char*> argv;
    argv.reserve(marked.size() + 1);
    for (auto& argument : marked) argv.push_back(argument.data());
    argv.push_back(nullptr);
    g_application_run(G_APPLICATION(application_), static_cast<int>(argv.size() - 1), argv.data());
    return {};
  }

  for (const auto& service : parts_->services) service->init(*this);
  open_window();
  if (parts_->setup_hook) parts_->setup_hook(*this);

  // Only the program path: the arguments were read above, and the toolkit
  // must not take any of them for an option of its own.
  char* argv[] = {
      raw_arguments_.empty() ? const_cast<char*>("quillmere") : raw_arguments_.front().data(),
      nullptr};
  g_application_run(G_APPLICATION(application_), 1, argv);

  queue_.close();
  for (const auto& service : parts_->services) service->on_exit();
  return {};
}

void GtkHost::open_window() {
  const std::string& identifier = context_.config.identifier;
  const std::string data_folder = folder_for(g_get_user_data_dir(), identifier, "webview");
  const std::string cache_folder = folder_for(g_get_user_cache_dir(), identifier, "webview");
  WebKitWebsiteDataManager* data =
      webkit_website_data_manager_new("base-data-directory", data_folder.c_str(),
                                      "base-cache-directory", cache_folder.c_str(), nullptr);
  web_context_ = webkit_web_context_new_with_website_data_manager(data);
  g_object_unref(data);
  register_app_scheme(web_context_, context_.assets);

  content_ = webkit_user_content_manager_new();
  // First: the bridge's page half is in place before any service's script
  // looks it up.
  const WindowConfig& config = context_.config.windows.front();
  bridge_ = std::make_unique<ScriptBridge>(
      content_, queue_, config.label, [this](CommandRequest request, bool from_app_origin) {
        router_->route(*this, std::move(request), from_app_origin);
      });
  const std::string app_pages = std::string(kAppOrigin) + "/*";
  const char* const allow_list[] = {app_pages.c_str(), nullptr};
  for (const auto& service : parts_->services) {
    const std::string script = service->page_script();
    if (script.empty()) continue;
    WebKitUserScript* user_script =
        webkit_user_script_new(script.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                               WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, allow_list, nullptr);
    webkit_user_content_manager_add_script(content_, user_script);
    webkit_user_script_unref(user_script);
  }

  const bool automation = automation_requested();
  auto* view = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", web_context_,
                                            "user-content-manager", content_,
                                            "is-controlled-by-automation", automation, nullptr));
  if (automation) allow_automation(web_context_, view);
  guard_navigation(view);
  limit_context_menu(view);
  bridge_->attach(view);
  // A page that loads anew has none of the old page's handlers.
  g_signal_connect(view, "load-changed",
                   G_CALLBACK(+[](WebKitWebView*, WebKitLoadEvent event, gpointer self) {
                     if (event == WEBKIT_LOAD_COMMITTED)
                       static_cast<GtkHost*>(self)->events_.forget_listeners();
                   }),
                   this);

  window_ = std::make_unique<MainWindow>(config, context_.icon, view);
  gtk_application_add_window(application_, window_->window());
  g_signal_connect_swapped(window_->window(), "destroy", G_CALLBACK(+[](gpointer self) {
                             auto* host = static_cast<GtkHost*>(self);
                             host->bridge_->attach(nullptr);
                           }),
                           this);
  drops_ = std::make_unique<FileDropTarget>(
      GTK_WIDGET(window_->window()), GTK_WIDGET(view),
      [this](std::string payload) { emit_event(kFileDropEvent, std::move(payload)); });

  const std::string start = std::string(kAppOrigin) + "/" + config.url;
  webkit_web_view_load_uri(view, start.c_str());
  window_->show();
}

gint GtkHost::on_command_line(GApplication*, GApplicationCommandLine* command_line, gpointer data) {
  auto* self = static_cast<GtkHost*>(data);
  if (!g_application_command_line_get_is_remote(command_line)) return 0;  // our own launch
  if (!self->parts_->second_instance) return 0;
  gint argc = 0;
  gchar** argv = g_application_command_line_get_arguments(command_line, &argc);
  std::vector<std::string> arguments(argv, argv + argc);
  g_strfreev(argv);
  arguments = unmark_handover_arguments(std::move(arguments));
  for (auto& argument : arguments) argument = platform::to_valid_utf8(argument);
  const gchar* cwd = g_application_command_line_get_cwd(command_line);
  (*self->parts_->second_instance)(*self, std::move(arguments),
                                   cwd ? platform::to_valid_utf8(cwd) : std::string());
  g_application_command_line_set_exit_status(command_line, 0);
  return 0;
}

bool GtkHost::emit_event(std::string_view name, std::string payload_json) {
  return queue_event(name, std::move(payload_json), false);
}

bool GtkHost::emit_event_held(std::string_view name, std::string payload_json) {
  return queue_event(name, std::move(payload_json), true);
}

bool GtkHost::queue_event(std::string_view name, std::string payload_json, bool hold) {
  // The listeners live on the main thread; the queue keeps the emitting order.
  return queue_.push([this, name = std::string(name), payload = std::move(payload_json), hold] {
    events_.emit(name, payload, hold);
  });
}

WindowHandle* GtkHost::find_window(std::string_view label) {
  if (window_ && window_->alive() && window_->label() == label) return window_.get();
  return nullptr;
}

void GtkHost::spawn_task(std::function<void()> work) { tasks_.spawn(std::move(work)); }

void GtkHost::run_on_main(std::function<void()> work) { queue_.push(std::move(work)); }

DialogService& GtkHost::dialogs() { return *dialogs_; }

}  // namespace gtk
}  // namespace quillmere::host
