/*
 * Builds the reply texts of one call and sends at most one of them to its sink. Success and
 * failure replies share the same head, differ in the identifier they carry, and all leave through
 * send, which drops any answer after the first.
 */
#include "channel/Call.h"

#include "text/Utf8.h"

namespace yanhai {
namespace {

// Every reply text starts here.
std::string reply_head(const nlohmann::json& id, bool ok) {
  return "{\"id\":" + id.dump() + (ok ? ",\"ok\":true,\"payload\":" : ",\"ok\":false,\"payload\":");
}

}  // namespace

Call::Call(ReplySink sink, std::size_t wire_size) : sink_(std::move(sink)), wire_size_(wire_size) {}

void Call::address(nlohmann::json message, nlohmann::json callback, nlohmann::json error) {
  message_ = std::move(message);
  callback_ = std::move(callback);
  error_ = std::move(error);
}

void Call::resolve(std::string_view payload) {
  std::string reply = success_head();
  reply.append(payload);
  resolve_written(std::move(reply));
}

std::string Call::success_head() const { return reply_head(callback_, true); }

void Call::resolve_written(std::string head_and_payload) {
  // Closes the object that success_head opened; the caller must not write this brace itself.
  head_and_payload.push_back('}');
  send(std::move(head_and_payload));
}

void Call::reject(std::string_view text) { send(error_reply(error_, text)); }

// If `work` throws after it has answered, the reject here has no effect.
void Call::guard(const std::function<void()>& work) noexcept {
  try {
    work();
  } catch (const std::exception& e) {
    reject("internal error: " + error_text(e));
  } catch (...) {
    reject("internal error");
  }
}

std::string Call::error_reply(const nlohmann::json& id, std::string_view text) {
  std::string reply = reply_head(id, false);
  append_json_string(reply, text);
  reply.push_back('}');
  return reply;
}

std::string Call::error_text(const std::exception& error) {
  std::string_view what = error.what();
  if (what.starts_with("[json.exception.")) {
    // "[json.exception.parse_error.101] parse error" becomes "parse error"; the 2 covers the
    // bracket and the space.
    if (const auto end = what.find("] "); end != std::string_view::npos)
      what.remove_prefix(end + 2);
  }
  return excerpt(what, 240);
}

void Call::send(std::string reply) {
  // The atomic exchange lets one thread through when several answer at once. The flag is set
  // before the sink runs, so a failed delivery is not retried.
  if (answered_.exchange(true)) return;
  try {
    sink_(std::move(reply));
  } catch (...) {
    // The sink is the caller's; a failure there must not turn into a second answer.
  }
}

}  // namespace yanhai
