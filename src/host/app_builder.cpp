/*
 * Collects the guard, services and hooks in Parts, and creates the empty state manager beside it.
 * Each setter returns the builder so that calls can be chained. Services keep the order of their
 * calls, while a repeated guard or hook replaces the earlier one.
 */
#include "host/app_builder.h"

namespace quillmere::host {
namespace {

// The dialog service's place in the service order; the page reaches the
// dialog only through the open_file_dialog command, so it answers no call.
class DialogServiceSlot final : public Service {
 public:
  std::string_view key() const override { return "dialog"; }
  bool handle(std::string_view, const nlohmann::json&, ReplyHandle&) override { return false; }
};

}  // namespace

AppBuilder::AppBuilder()
    : states_(std::make_unique<StateManager>()), parts_(std::make_unique<Parts>()) {}
AppBuilder::~AppBuilder() = default;
// A moved-from builder holds null pointers, so its setters must not be called until it is assigned
// again.
AppBuilder::AppBuilder(AppBuilder&&) noexcept = default;
AppBuilder& AppBuilder::operator=(AppBuilder&&) noexcept = default;

AppBuilder& AppBuilder::single_instance_guard(SecondInstanceCallback callback) {
  parts_->second_instance = std::move(callback);
  return *this;
}

AppBuilder& AppBuilder::add_service(std::unique_ptr<Service> service) {
  // Must not be null, since plugin_order() calls key() on every entry.
  parts_->services.push_back(std::move(service));
  return *this;
}

AppBuilder& AppBuilder::add_dialog_service() {
  parts_->services.push_back(std::make_unique<DialogServiceSlot>());
  return *this;
}

AppBuilder& AppBuilder::command_hook(CommandHook hook) {
  parts_->command_hook = std::move(hook);
  return *this;
}

AppBuilder& AppBuilder::setup_hook(SetupHook hook) {
  parts_->setup_hook = std::move(hook);
  return *this;
}

std::vector<std::string> AppBuilder::plugin_order() const {
  std::vector<std::string> order;
  // Tests whether a guard was set, at whatever point: adding the dialog service and then the guard
  // still gives "single-instance", "dialog".
  if (parts_->second_instance) order.emplace_back("single-instance");
  for (const auto& service : parts_->services) order.emplace_back(service->key());
  return order;
}

}  // namespace quillmere::host
