#pragma once
// The event service ("plugin:event|listen", "plugin:event|unlisten"): the
// page's listeners by event name. An event goes only to the listeners
// registered when it is delivered; with none, no script runs in the page.
#include <cstdint>
#include <deque>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "host/service.h"

namespace quillmere::host {

class EventService final : public Service {
 public:
  // Runs one script in the page's main frame; main thread.
  using ScriptRunner = std::function<void(const std::string& script)>;

  explicit EventService(ScriptRunner run_script);

  std::string_view key() const override { return "event"; }
  // listen {event, handler}: registers the page's handler number for the
  //   event name and answers the listener's id.
  // unlisten {event, eventId}: removes that listener (an unknown one is no
  //   error: the page may end a subscription twice).
  bool handle(std::string_view command, const nlohmann::json& args, ReplyHandle& reply) override;

  // Main thread. Delivers to the listeners of `name`. With none, the event is
  // dropped, or with `hold` kept until a listener of `name` registers.
  void emit(std::string_view name, const std::string& payload_json, bool hold);

  // Main thread. The page went away and its handlers with it.
  void forget_listeners();

 private:
  struct Listener {
    std::uint64_t id;
    std::string event;
    std::int64_t handler;  // the page's own number for its function
  };
  struct HeldEvent {
    std::string name;
    std::string payload_json;
  };

  CommandReply listen(const nlohmann::json& args);
  CommandReply unlisten(const nlohmann::json& args);
  std::vector<std::int64_t> handlers_of(std::string_view name) const;

  ScriptRunner run_script_;
  std::uint64_t next_id_ = 1;
  std::vector<Listener> listeners_;  // in the order they registered
  std::deque<HeldEvent> held_;
};

}  // namespace quillmere::host
