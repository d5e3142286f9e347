/*
 * Translates between the page's JSON text and the host's types: a call is parsed on the way in,
 * replies and event scripts are written on the way out. Outgoing text passes through one UTF-8
 * check as its last step, so ill-formed bytes from a command cannot reach the page.
 */
#include "host/bridge_message.h"

#include "host/json_text.h"
#include "platform/utf8.h"

namespace quillmere::host {
namespace {

std::string valid_utf8(std::string text) {
  if (platform::is_valid_utf8(text)) return text;
  return platform::to_valid_utf8(text);
}

}  // namespace

std::optional<BridgeCall> parse_bridge_call(std::string_view json_text) {
  // With exceptions off, malformed text gives a discarded value, which is not an object and so
  // fails the next test.
  auto message = nlohmann::json::parse(json_text, nullptr, /*allow_exceptions=*/false);
  if (!message.is_object()) return std::nullopt;
  const auto name = message.find("name");
  if (name == message.end() || !name->is_string()) return std::nullopt;
  BridgeCall call;
  call.name = name->get<std::string>();
  const auto args = message.find("args");
  // Any other value goes on as it is: each command answers for its own
  // arguments.
  if (args != message.end() && !args->is_null()) call.args = std::move(*args);
  return call;
}

std::string reply_envelope(const CommandReply& reply) {
  std::string out;
  if (reply.ok) {
    out = R"({"ok":true,"value":)";
    out += reply.json_value();
  } else {
    out = R"({"ok":false,"error":)";
    json::append_string(out, reply.body);
  }
  out += '}';
  return valid_utf8(std::move(out));
}

std::string reply_text(std::string text) { return valid_utf8(std::move(text)); }

std::string event_script(std::string_view name, std::string_view payload_json,
                         std::span<const std::int64_t> handlers) {
  // The guard makes the script do nothing while the page has not defined its entry point. Name
  // "drag-drop" with handlers 3 and 7 ends in ("drag-drop",<payload>,[3,7]);
  std::string script = "window.__QUILLMERE_EVENT__ && window.__QUILLMERE_EVENT__(";
  json::append_string(script, name);
  script += ',';
  script += payload_json.empty() ? json::kNull : payload_json;
  script += ",[";
  for (std::size_t i = 0; i < handlers.size(); ++i) {
    if (i > 0) script += ',';
    script += std::to_string(handlers[i]);
  }
  script += "]);";
  return valid_utf8(std::move(script));
}

}  // namespace quillmere::host
