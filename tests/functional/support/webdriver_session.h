#pragma once
// Drives a running quillmere (started with QUILLMERE_AUTOMATION=1 and an
// inspector port) through WebKitWebDriver's HTTP interface.
#include <memory>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "support/launched_process.h"

namespace quillmere::functional {

class WebDriverSession {
 public:
  // Starts WebKitWebDriver against the inspector at 127.0.0.1:`inspector_port`
  // and opens a session, retrying while the application is still starting.
  // Throws when no session could be had.
  explicit WebDriverSession(int inspector_port, const std::string& log_file = {});
  ~WebDriverSession();

  std::string url();
  // The script's return value. Throws on a script error.
  nlohmann::json execute(const std::string& script, nlohmann::json args = nlohmann::json::array());
  // The value the script hands to its last argument (the callback).
  nlohmann::json execute_async(const std::string& script,
                               nlohmann::json args = nlohmann::json::array());
  // Waits until `script` returns true (or the limit passes); its last value.
  bool wait_until(const std::string& script, std::chrono::milliseconds limit);

 private:
  nlohmann::json command(const std::string& method, const std::string& path,
                         const std::optional<nlohmann::json>& body);

  int port_ = 0;
  std::unique_ptr<LaunchedProcess> driver_;
  std::string session_;
};

// One HTTP request to 127.0.0.1:`port`; the status and the body, or nothing
// when nothing answered.
std::optional<std::pair<int, std::string>> http_request(int port, const std::string& method,
                                                        const std::string& path,
                                                        const std::string& body);

}  // namespace quillmere::functional
