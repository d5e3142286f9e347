/*
 * Answers the page's store commands: handle() picks the operation by name and passes its result to
 * the reply. load has to come first, as it turns a file name into a number that get, set and save
 * send back as `rid` for find_store() to look up. The two maps share one mutex, while each store
 * guards its own values. set changes memory only; save and on_exit() write to disk.
 */
#include "host/json_store.h"

#include <cmath>
#include <utility>
#include <vector>

#include "host/json_store_name.h"
#include "host/json_store_text.h"
#include "host/json_text.h"
#include "platform/app_data_folder.h"

namespace quillmere::host {
namespace {

std::string invalid_argument(std::string_view name, std::string_view command,
                             std::string_view expected) {
  return "invalid args `" + std::string(name) + "` for command `" + std::string(command) +
         "`: expected " + std::string(expected);
}

// A resource id as the page sends it back: a whole, positive number.
std::optional<std::uint64_t> resource_id(const nlohmann::json& args) {
  const auto rid = args.find("rid");
  if (rid == args.end()) return std::nullopt;
  if (rid->is_number_unsigned()) return rid->get<std::uint64_t>();
  if (rid->is_number_integer() && rid->get<std::int64_t>() >= 0)
    return static_cast<std::uint64_t>(rid->get<std::int64_t>());
  // A whole number may arrive as a floating-point value: 3.0 gives 3, while 3.5 and NaN are
  // refused. Below 2^53 a double holds every whole number exactly, and the bound also keeps the
  // cast in range.
  if (rid->is_number_float()) {
    const double number = rid->get<double>();
    if (number >= 0 && number < 9007199254740992.0 && std::trunc(number) == number)
      return static_cast<std::uint64_t>(number);
  }
  return std::nullopt;
}

// The pointer refers into `args`, so it is valid only as long as `args` is. An absent key and a
// value of another type both give null.
const std::string* string_argument(const nlohmann::json& args, const char* name) {
  const auto found = args.find(name);
  if (found == args.end() || !found->is_string()) return nullptr;
  return &found->get_ref<const std::string&>();
}

}  // namespace

JsonStoreService::JsonStoreService(std::string app_identifier)
    : JsonStoreService(std::move(app_identifier), platform::process_environment()) {}

JsonStoreService::JsonStoreService(std::string app_identifier,
                                   platform::EnvironmentLookup environment)
    : app_identifier_(std::move(app_identifier)), environment_(std::move(environment)) {}

const std::array<JsonStoreService::Operation, 4> JsonStoreService::kOperations = {{
    {"load", &JsonStoreService::load},
    {"get", &JsonStoreService::get},
    {"set", &JsonStoreService::set},
    {"save", &JsonStoreService::save},
}};

bool JsonStoreService::handle(std::string_view command, const nlohmann::json& args,
                              ReplyHandle& reply) {
  for (const Operation& operation : kOperations) {
    if (operation.name != command) continue;
    reply.reply((this->*operation.run)(args));
    return true;
  }
  // The reply is left untouched here, so the caller can still answer it.
  return false;
}

CommandReply JsonStoreService::load(const nlohmann::json& args) {
  const std::string* name = string_argument(args, "path");
  if (name == nullptr) return CommandReply::failure(invalid_argument("path", "load", "a string"));
  // The page's options (no automatic saving, no defaults) are what this
  // service does anyway.
  const auto folder = platform::app_data_folder(app_identifier_, environment_);
  if (!folder) return CommandReply::failure("could not find the application data folder");
  auto path = resolve_store_name(*folder, *name);
  if (!path)
    return CommandReply::failure("store path " + *name +
                                 " is not a file name inside the application data folder");

  // Held from the lookup until both maps are filled, the file's reading included: two loads of one
  // name at the same time would otherwise create two stores, each overwriting the other's saves.
  std::lock_guard lock(mutex_);
  // A page that reloads gets the store it had, with the values it set.
  if (const auto known = rid_by_path_.find(*path); known != rid_by_path_.end())
    return CommandReply::success(std::to_string(known->second));
  const std::uint64_t rid = next_rid_++;
  stores_.emplace(rid, std::make_shared<JsonStoreFile>(*path));
  // The path is moved only now, as the store above needed its own copy first.
  rid_by_path_.emplace(std::move(*path), rid);
  return CommandReply::success(std::to_string(rid));
}

// Returns a shared pointer, so the caller works on the store after the map's lock is released, and
// a slow save holds up no lookup of another store.
Result<std::shared_ptr<JsonStoreFile>> JsonStoreService::find_store(const nlohmann::json& args) {
  const auto rid = resource_id(args);
  if (!rid) return failure("invalid args `rid`: expected a resource id");
  std::lock_guard lock(mutex_);
  const auto found = stores_.find(*rid);
  if (found == stores_.end()) return failure("resource id " + std::to_string(*rid) + " is invalid");
  return found->second;
}

CommandReply JsonStoreService::get(const nlohmann::json& args) {
  const auto store = find_store(args);
  if (!store) return CommandReply::failure(store.error());
  const std::string* key = string_argument(args, "key");
  if (key == nullptr) return CommandReply::failure(invalid_argument("key", "get", "a string"));

  // The answer is a pair of value and presence flag, so that a key holding null (flag true)
  // differs from an absent key (flag false).
  const auto value = (*store)->get(*key);
  std::string answer = "[";
  if (value) {
    append_value_text(answer, *value);
    answer += ",true]";
  } else {
    answer.append(json::kNull).append(",false]");
  }
  return CommandReply::success(std::move(answer));
}

CommandReply JsonStoreService::set(const nlohmann::json& args) {
  const auto store = find_store(args);
  if (!store) return CommandReply::failure(store.error());
  const std::string* key = string_argument(args, "key");
  if (key == nullptr) return CommandReply::failure(invalid_argument("key", "set", "a string"));
  // A null value passes and is stored; only a missing `value` is an error.
  const auto value = args.find("value");
  if (value == args.end())
    return CommandReply::failure(invalid_argument("value", "set", "a JSON value"));
  (*store)->set(*key, *value);
  return CommandReply::success(std::string(json::kNull));
}

CommandReply JsonStoreService::save(const nlohmann::json& args) {
  const auto store = find_store(args);
  if (!store) return CommandReply::failure(store.error());
  if (auto saved = (*store)->save(); !saved) return CommandReply::failure(saved.error());
  return CommandReply::success(std::string(json::kNull));
}

void JsonStoreService::on_exit() {
  // The pointers are copied out first, so that the map's lock is free before any store takes its
  // own lock and writes. One failed save does not stop the others.
  std::vector<std::shared_ptr<JsonStoreFile>> stores;
  {
    std::lock_guard lock(mutex_);
    for (const auto& [rid, store] : stores_) stores.push_back(store);
  }
  for (const auto& store : stores) (void)store->save();
}

}  // namespace quillmere::host
