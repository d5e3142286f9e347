/*
 * Keeps the page's event subscriptions and turns each emitted event into one script for the
 * handlers registered under its name. Events emitted with hold while nobody listens wait in a
 * queue, which a later registration of that name empties. The listener list and the queue are
 * shared by these methods without a lock, so they belong to one thread.
 */
#include "host/event_service.h"

#include <algorithm>
#include <utility>

#include "host/bridge_message.h"
#include "host/json_text.h"

namespace quillmere::host {
namespace {

CommandReply invalid(std::string_view argument, std::string_view command, std::string_view what) {
  return CommandReply::failure("invalid args `" + std::string(argument) + "` for command `" +
                               std::string(command) + "`: expected " + std::string(what));
}

// Points into `args`, so it is valid only as long as they are. When `args` is not an object, find
// gives end, and the caller reports the argument as invalid.
const nlohmann::json* member(const nlohmann::json& args, const char* name) {
  const auto it = args.find(name);
  return it == args.end() ? nullptr : &*it;
}

}  // namespace

EventService::EventService(ScriptRunner run_script) : run_script_(std::move(run_script)) {}

bool EventService::handle(std::string_view command, const nlohmann::json& args,
                          ReplyHandle& reply) {
  if (command == "listen") {
    reply.reply(listen(args));
  } else if (command == "unlisten") {
    reply.reply(unlisten(args));
  } else {
    // The reply is left unanswered here, so that the caller can still answer it.
    return false;
  }
  return true;
}

CommandReply EventService::listen(const nlohmann::json& args) {
  const auto* event = member(args, "event");
  if (!event || !event->is_string() || event->get_ref<const std::string&>().empty()) {
    return invalid("event", "listen", "a non-empty string");
  }
  const auto* handler = member(args, "handler");
  if (!handler || !handler->is_number_integer()) return invalid("handler", "listen", "an integer");

  const std::string& name = event->get_ref<const std::string&>();
  const std::uint64_t id = next_id_++;
  // Registered before the held events are emitted, since emit looks up the handlers afresh and
  // would otherwise find none for them.
  listeners_.push_back({id, name, handler->get<std::int64_t>()});

  // What waited for a listener of this name follows the answer, in order.
  std::deque<HeldEvent> waiting;
  // Matching events leave the queue before the first one is delivered; events of other names keep
  // their places.
  for (auto it = held_.begin(); it != held_.end();) {
    if (it->name == name) {
      waiting.push_back(std::move(*it));
      it = held_.erase(it);
    } else {
      ++it;
    }
  }
  for (const HeldEvent& held : waiting) emit(held.name, held.payload_json, false);
  return CommandReply::success(std::to_string(id));
}

CommandReply EventService::unlisten(const nlohmann::json& args) {
  const auto* event = member(args, "event");
  if (!event || !event->is_string()) return invalid("event", "unlisten", "a string");
  const auto* id = member(args, "eventId");
  if (!id || !id->is_number_integer() || id->get<std::int64_t>() < 0) {
    return invalid("eventId", "unlisten", "a listener id");
  }
  // Id and name must both match; otherwise nothing is removed and the answer is still null. The
  // sign was checked above, so reading the id as unsigned cannot turn -1 into a huge number.
  std::erase_if(listeners_, [&](const Listener& listener) {
    return listener.id == id->get<std::uint64_t>() &&
           listener.event == event->get_ref<const std::string&>();
  });
  return CommandReply::success(std::string(json::kNull));
}

std::vector<std::int64_t> EventService::handlers_of(std::string_view name) const {
  std::vector<std::int64_t> handlers;
  for (const Listener& listener : listeners_) {
    if (listener.event == name) handlers.push_back(listener.handler);
  }
  return handlers;
}

void EventService::emit(std::string_view name, const std::string& payload_json, bool hold) {
  const auto handlers = handlers_of(name);
  if (handlers.empty()) {
    if (hold) held_.push_back({std::string(name), payload_json});
    return;
  }
  run_script_(event_script(name, payload_json, handlers));
}

// Held events and the id counter stay: a page loaded next can still receive what waited, and an
// old id never names a new listener.
void EventService::forget_listeners() { listeners_.clear(); }

}  // namespace quillmere::host
