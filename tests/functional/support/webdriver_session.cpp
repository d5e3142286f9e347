/*
 * Speaks the WebDriver protocol over plain sockets. Each http_request opens its own connection,
 * sends one request and reads until the peer closes. The WebDriverSession constructor starts the
 * driver process and asks for a session until one is granted; from then on execute, execute_async
 * and url go through command, which puts the session's path in front and unwraps the answer's
 * "value". wait_until is a polling loop over execute.
 */
#include "support/webdriver_session.h"

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <stdexcept>
#include <thread>

namespace quillmere::functional {
namespace {

// Joins the pieces of a chunked HTTP body, each led by its size in hex. For
// "4\r\nWiki\r\n0\r\n\r\n" the first line ends at 1, four bytes are taken from 3, and the next
// chunk starts at 1 + 2 + 4 + 2 = 9, where size 0 ends the loop. A body cut short yields what had
// arrived.
std::string dechunk(const std::string& body) {
  std::string out;
  std::size_t at = 0;
  while (at < body.size()) {
    const auto line_end = body.find("\r\n", at);
    if (line_end == std::string::npos) break;
    const std::size_t size = std::stoul(body.substr(at, line_end - at), nullptr, 16);
    if (size == 0) break;
    out += body.substr(line_end + 2, size);
    at = line_end + 2 + size + 2;
  }
  return out;
}

}  // namespace

std::optional<std::pair<int, std::string>> http_request(int port, const std::string& method,
                                                        const std::string& path,
                                                        const std::string& body) {
  const int fd = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  address.sin_port = htons(static_cast<uint16_t>(port));
  if (connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
    close(fd);
    return std::nullopt;
  }
  // "Connection: close" is needed because the read loop below knows the end of the answer only by
  // the closed connection, not by Content-Length.
  std::string request = method + " " + path + " HTTP/1.1\r\nHost: 127.0.0.1\r\n" +
                        "Content-Type: application/json\r\nConnection: close\r\n" +
                        "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
  // send may take only part of the request. MSG_NOSIGNAL makes a closed peer an error result here
  // rather than a SIGPIPE that would end the test.
  for (std::size_t sent = 0; sent < request.size();) {
    const auto n = send(fd, request.data() + sent, request.size() - sent, MSG_NOSIGNAL);
    if (n <= 0) {
      close(fd);
      return std::nullopt;
    }
    sent += static_cast<std::size_t>(n);
  }
  std::string response;
  char buffer[8192];
  for (;;) {
    const auto n = recv(fd, buffer, sizeof buffer, 0);
    if (n <= 0) break;
    response.append(buffer, static_cast<std::size_t>(n));
  }
  close(fd);
  const auto head_end = response.find("\r\n\r\n");
  // In "HTTP/1.1 200" the status is the three characters from index 9, so at least 12 are needed.
  if (response.size() < 12 || head_end == std::string::npos) return std::nullopt;
  const int status = std::stoi(response.substr(9, 3));
  std::string head = response.substr(0, head_end);
  std::string payload = response.substr(head_end + 4);
  // Header names may come in any case. Only the head is lowered; the payload keeps its letters.
  for (auto& c : head) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  if (head.find("transfer-encoding: chunked") != std::string::npos) payload = dechunk(payload);
  return std::make_pair(status, payload);
}

WebDriverSession::WebDriverSession(int inspector_port, const std::string& log_file) {
  port_ = free_local_port();
  driver_ = std::make_unique<LaunchedProcess>(
      LaunchOptions{{"WebKitWebDriver", "--port=" + std::to_string(port_),
                     "--target=127.0.0.1:" + std::to_string(inspector_port)},
                    {},
                    {},
                    log_file});
  // The driver may not listen yet, or may refuse while the application starts, so both cases are
  // retried every 200 ms. If time runs out, the last refusal goes into the exception, and the
  // already built driver_ is destroyed, which kills the driver.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  const std::string ask = R"({"capabilities":{"alwaysMatch":{}}})";
  std::string last;
  while (std::chrono::steady_clock::now() < deadline) {
    if (auto answer = http_request(port_, "POST", "/session", ask)) {
      last = answer->second;
      // With exceptions off, bad JSON becomes a discarded value for which contains is false, so it
      // counts as one more failed try.
      auto value = nlohmann::json::parse(answer->second, nullptr, false);
      if (answer->first == 200 && value.contains("value") && value["value"].contains("sessionId")) {
        session_ = value["value"]["sessionId"].get<std::string>();
        return;
      }
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
  }
  throw std::runtime_error("no WebDriver session: " + last);
}

WebDriverSession::~WebDriverSession() {
  // This body runs before the members are destroyed, so the driver is still up to receive the
  // request.
  if (!session_.empty()) http_request(port_, "DELETE", "/session/" + session_, "");
}

nlohmann::json WebDriverSession::command(const std::string& method, const std::string& path,
                                         const std::optional<nlohmann::json>& body) {
  auto answer = http_request(port_, method, "/session/" + session_ + path,
                             body ? body->dump() : std::string());
  if (!answer) throw std::runtime_error("WebDriver did not answer " + path);
  auto value = nlohmann::json::parse(answer->second, nullptr, false);
  // The status is tested before the parsed value is used, so an error answer that is not JSON
  // still reaches the message as raw text.
  if (answer->first != 200) throw std::runtime_error("WebDriver " + path + ": " + answer->second);
  return value.value("value", nlohmann::json());
}

std::string WebDriverSession::url() {
  return command("GET", "/url", std::nullopt).get<std::string>();
}

nlohmann::json WebDriverSession::execute(const std::string& script, nlohmann::json args) {
  return command("POST", "/execute/sync", nlohmann::json{{"script", script}, {"args", args}});
}

nlohmann::json WebDriverSession::execute_async(const std::string& script, nlohmann::json args) {
  return command("POST", "/execute/async", nlohmann::json{{"script", script}, {"args", args}});
}

bool WebDriverSession::wait_until(const std::string& script, std::chrono::milliseconds limit) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  do {
    // Only a JSON true counts: 1 or "true" keeps the loop going. A script error throws out of the
    // wait at once.
    if (execute(script) == true) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  } while (std::chrono::steady_clock::now() < deadline);
  return false;
}

}  // namespace quillmere::functional
