#include "channel/Call.h"

#include "text/Utf8.h"

namespace yanhai {
namespace {

std::string reply_text(std::string_view id, bool ok, std::string_view payload) {
  std::string out;
  out.reserve(payload.size() + id.size() + 32);
  out.append("{\"id\":").append(id);
  out.append(ok ? ",\"ok\":true,\"payload\":" : ",\"ok\":false,\"payload\":");
  out.append(payload).push_back('}');
  return out;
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

void Call::resolve(std::string_view payload) { send(callback_, true, payload); }

void Call::reject(std::string_view text) { send(error_, false, json_string(text)); }

std::string Call::unaddressed_reply(std::string_view text) {
  return reply_text("null", false, json_string(text));
}

void Call::send(const nlohmann::json& id, bool ok, std::string_view payload) {
  if (answered_.exchange(true)) return;
  try {
    sink_(reply_text(id.dump(), ok, payload));
  } catch (...) {
    // The sink is the caller's; a failure there must not turn into a second answer.
  }
}

}  // namespace yanhai
