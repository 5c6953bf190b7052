// One call from the page: its wire message, its two one-shot reply identifiers and where the
// reply goes. A call is answered exactly once; later answers are ignored.
//
// A reply is one JSON object text, {"id":<reply id>,"ok":true|false,"payload":<json>}, whose id
// is the result identifier on success and the error identifier on failure.
#pragma once

#include <atomic>
#include <exception>
#include <functional>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

namespace yanhai {

using ReplySink = std::function<void(std::string reply)>;

class Call {
 public:
  // A call whose replies go to `sink`, unaddressed (id null) until address() names its ids.
  // `wire_size` is the length of the message's text, what the call costs while it waits.
  explicit Call(ReplySink sink, std::size_t wire_size = 0);
  Call(const Call&) = delete;
  Call& operator=(const Call&) = delete;

  // Names the message and its reply identifiers. Call it before the call is shared.
  void address(nlohmann::json message, nlohmann::json callback, nlohmann::json error);

  // The arguments are the fields of the message.
  const nlohmann::json& message() const { return message_; }
  std::size_t wire_size() const { return wire_size_; }

  // Answers with `payload`, one JSON text.
  void resolve(std::string_view payload);

  // The start of the success reply, {"id":<callback>,"ok":true,"payload": — for a caller that
  // writes a large payload straight after it and then calls resolve_written.
  std::string success_head() const;
  // Answers with success_head() followed by a payload, as written by the caller.
  void resolve_written(std::string head_and_payload);
  // Answers with the error text `text` (sent as a JSON string).
  void reject(std::string_view text);

  // Runs `work` for this call: whatever it throws becomes the error reply "internal error: …".
  // The one place where a surprise turns into a reply; nothing escapes it.
  void guard(const std::function<void()>& work) noexcept;

  // The error reply under `id`, which is null for a message without a usable identifier.
  static std::string error_reply(const nlohmann::json& id, std::string_view text);

  // The text of `error` as the page sees it: nlohmann's "[json.exception.…] " prefix, which says
  // nothing to a user, left out, and cut to a short excerpt (nlohmann quotes the last token read,
  // which may be the rest of a huge message).
  static std::string error_text(const std::exception& error);

 private:
  void send(std::string reply);

  nlohmann::json message_;
  nlohmann::json callback_;  // null while unaddressed
  nlohmann::json error_;
  ReplySink sink_;
  std::size_t wire_size_;
  std::atomic<bool> answered_{false};
};

}  // namespace yanhai
