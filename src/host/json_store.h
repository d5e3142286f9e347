#pragma once
// The settings store service ("plugin:store|load", "get", "set", "save"): JSON
// key-value stores kept in files of the application's data folder, each read
// once per run, written on every save and once more at exit.
#include <array>
#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include "host/json_store_file.h"
#include "host/service.h"
#include "platform/environment.h"

namespace quillmere::host {

class JsonStoreService final : public Service {
 public:
  // Stores live in the folder named `app_identifier` in the user's data folder.
  explicit JsonStoreService(std::string app_identifier);
  // The same, reading the data folder's variables through `environment`.
  JsonStoreService(std::string app_identifier, platform::EnvironmentLookup environment);

  std::string_view key() const override { return "store"; }
  bool handle(std::string_view command, const nlohmann::json& args, ReplyHandle& reply) override;
  // Saves every store once more; failures are not reported anywhere.
  void on_exit() override;

 private:
  // One operation of the page: its name after "plugin:store|", and its body.
  struct Operation {
    std::string_view name;
    CommandReply (JsonStoreService::*run)(const nlohmann::json& args);
  };
  static const std::array<Operation, 4> kOperations;

  CommandReply load(const nlohmann::json& args);
  CommandReply get(const nlohmann::json& args);
  CommandReply set(const nlohmann::json& args);
  CommandReply save(const nlohmann::json& args);
  Result<std::shared_ptr<JsonStoreFile>> find_store(const nlohmann::json& args);

  std::string app_identifier_;
  platform::EnvironmentLookup environment_;
  std::mutex mutex_;  // guards the two maps, never held with a store's lock
  std::uint64_t next_rid_ = 1;
  std::map<std::filesystem::path, std::uint64_t> rid_by_path_;
  std::map<std::uint64_t, std::shared_ptr<JsonStoreFile>> stores_;
};

}  // namespace quillmere::host
