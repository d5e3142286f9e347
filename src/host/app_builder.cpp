#include "host/app_builder.h"

namespace quillmere::host {
namespace {

// Holds the dialog service so that it sits in the service order; the page
// reaches the dialog only through the open_file_dialog command.
class DialogServiceSlot final : public Service {
 public:
  explicit DialogServiceSlot(std::unique_ptr<DialogService> dialogs)
      : dialogs_(std::move(dialogs)) {}
  std::string_view key() const override { return "dialog"; }
  bool handle(std::string_view, const nlohmann::json&, ReplyHandle&) override { return false; }
  DialogService* dialogs() { return dialogs_.get(); }

 private:
  std::unique_ptr<DialogService> dialogs_;
};

}  // namespace

AppBuilder::AppBuilder()
    : states_(std::make_unique<StateManager>()), parts_(std::make_unique<Parts>()) {}
AppBuilder::~AppBuilder() = default;
AppBuilder::AppBuilder(AppBuilder&&) noexcept = default;
AppBuilder& AppBuilder::operator=(AppBuilder&&) noexcept = default;

AppBuilder& AppBuilder::single_instance_guard(SecondInstanceCallback callback) {
  parts_->second_instance = std::move(callback);
  return *this;
}

AppBuilder& AppBuilder::add_service(std::unique_ptr<Service> service) {
  parts_->services.push_back(std::move(service));
  return *this;
}

AppBuilder& AppBuilder::add_dialog_service(std::unique_ptr<DialogService> dialogs) {
  auto slot = std::make_unique<DialogServiceSlot>(std::move(dialogs));
  parts_->dialogs = slot->dialogs();
  parts_->services.push_back(std::move(slot));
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
  if (parts_->second_instance) order.emplace_back("single-instance");
  for (const auto& service : parts_->services) order.emplace_back(service->key());
  return order;
}

}  // namespace quillmere::host
