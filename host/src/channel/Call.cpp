#include "channel/Call.h"

#include "text/Utf8.h"

namespace yanhai {
namespace {

std::string reply_head(const nlohmann::json& id, bool ok) {
  return "{\"id\":" + id.dump() + (ok ? ",\"ok\":true,\"payload\":" : ",\"ok\":false,\"payload\":");
}

}  // namespace

Call::Call(nlohmann::json message, nlohmann::json callback, nlohmann::json error, ReplySink sink,
           std::size_t wire_size)
    : message_(std::move(message)),
      callback_(std::move(callback)),
      error_(std::move(error)),
      sink_(std::move(sink)),
      wire_size_(wire_size) {}

void Call::resolve(std::string_view payload) {
  std::string reply = success_head();
  reply.append(payload);
  resolve_written(std::move(reply));
}

std::string Call::success_head() const { return reply_head(callback_, true); }

void Call::resolve_written(std::string head_and_payload) {
  head_and_payload.push_back('}');
  send(std::move(head_and_payload));
}

void Call::reject(std::string_view text) { send(error_reply(error_, text)); }

std::string Call::error_reply(const nlohmann::json& id, std::string_view text) {
  std::string reply = reply_head(id, false);
  append_json_string(reply, text);
  reply.push_back('}');
  return reply;
}

void Call::send(std::string reply) {
  if (answered_.exchange(true)) return;
  try {
    sink_(std::move(reply));
  } catch (...) {
    // The sink is the caller's; a failure there must not turn into a second answer.
  }
}

}  // namespace yanhai
