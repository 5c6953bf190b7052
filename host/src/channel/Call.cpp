#include "channel/Call.h"

#include "text/Utf8.h"

namespace yanhai {
namespace {

// {"id":<id>,"ok":<ok>,"payload":<payload>}, built around the payload's own buffer.
std::string reply_text(std::string_view id, bool ok, std::string payload) {
  std::string head = "{\"id\":";
  head.append(id).append(ok ? ",\"ok\":true,\"payload\":" : ",\"ok\":false,\"payload\":");
  payload.insert(0, head);
  payload.push_back('}');
  return payload;
}

std::string json_string(std::string_view text) {
  std::string out;
  append_json_string(out, text);
  return out;
}

}  // namespace

Call::Call(nlohmann::json message, nlohmann::json callback, nlohmann::json error, ReplySink sink)
    : message_(std::move(message)),
      callback_(std::move(callback)),
      error_(std::move(error)),
      sink_(std::move(sink)) {}

void Call::resolve(std::string payload) { send(callback_, true, std::move(payload)); }

void Call::reject(std::string_view text) { send(error_, false, json_string(text)); }

std::string Call::unaddressed_reply(std::string_view text) {
  return reply_text("null", false, json_string(text));
}

void Call::send(const nlohmann::json& id, bool ok, std::string payload) {
  if (answered_.exchange(true)) return;
  try {
    sink_(reply_text(id.dump(), ok, std::move(payload)));
  } catch (...) {
    // The sink is the caller's; a failure there must not turn into a second answer.
  }
}

}  // namespace yanhai
