/*
 * Keeps a settings store in a temporary data folder and builds a JsonStoreService whose
 * environment lookup points there. Tests can write or read the store file directly, and send
 * commands through call(), which turns the callback's reply into a return value. The folder object
 * has to outlive the work on its files, since its destructor removes them.
 */
#pragma once
// A settings store service over a private data folder, and a way to call it
// as the page does.
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "host/command.h"
#include "host/json_store.h"

namespace quillmere::host::testing {

class StoreFolder {
 public:
  StoreFolder() {
    std::string pattern =
        (std::filesystem::temp_directory_path() / "quillmere-store-XXXXXX").string();
    root_ = ::mkdtemp(pattern.data());
  }
  ~StoreFolder() {
    std::error_code ignored;
    // The owner's rights are restored first in case a test took them away. The error code keeps a
    // store file that was never written from throwing in the destructor.
    std::filesystem::permissions(store_file(), std::filesystem::perms::owner_all,
                                 std::filesystem::perm_options::add, ignored);
    std::filesystem::remove_all(root_, ignored);
  }
  const std::filesystem::path& data_home() const { return root_; }
  std::filesystem::path app_folder() const { return root_ / "com.quillmere.app"; }
  std::filesystem::path store_file() const { return app_folder() / "store.json"; }

  void write_store(const std::string& text) const {
    std::filesystem::create_directories(app_folder());
    std::ofstream(store_file(), std::ios::binary) << text;
  }
  std::optional<std::string> read_store() const {
    std::ifstream file(store_file(), std::ios::binary);
    // No file gives nullopt, whereas an existing empty file gives an empty string.
    if (!file) return std::nullopt;
    return std::string{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
  }
  // A service that sees only XDG_DATA_HOME, pointing at this folder.
  JsonStoreService service() const {
    // The lookup captures its own copy of the path text, so it does not refer back to this object.
    const std::string home = root_.string();
    return JsonStoreService("com.quillmere.app",
                            [home](const char* name) -> std::optional<std::string> {
                              if (std::string_view(name) == "XDG_DATA_HOME") return home;
                              return std::nullopt;
                            });
  }

 private:
  std::filesystem::path root_;
};

inline CommandReply call(Service& service, std::string_view command, const nlohmann::json& args) {
  CommandReply answer = CommandReply::failure("no answer");
  // The callback writes to a local variable, so the reply has to come before handle() returns. If
  // handle() accepts the command without replying, the preset "no answer" failure is what the
  // caller gets.
  ReplyHandle reply([&answer](CommandReply r) { answer = std::move(r); });
  if (!service.handle(command, args, reply)) return CommandReply::failure("not handled");
  return answer;
}

// Loads "store.json" with the page's options and gives back its resource id.
inline nlohmann::json load_store(Service& service) {
  const CommandReply answer =
      call(service, "load",
           {{"path", "store.json"},
            {"options", {{"autoSave", false}, {"defaults", nlohmann::json::object()}}}});
  // A failed load becomes JSON null, which a test can tell from an id.
  if (!answer.ok) return nullptr;
  return nlohmann::json::parse(answer.body);
}

}  // namespace quillmere::host::testing
