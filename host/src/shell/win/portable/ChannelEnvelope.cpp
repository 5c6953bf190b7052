/*
 * Splits a channel message at its first two spaces and later puts the same two leading fields in
 * front of the reply. The envelope's fields are views into the message, so that text must outlive
 * the envelope.
 */
#include "shell/win/portable/ChannelEnvelope.h"

namespace yanhai {

std::string ChannelEnvelope::reply(std::string_view reply_text) const {
  std::string out;
  out.reserve(mark.size() + post.size() + 2 + reply_text.size());
  out.append(mark).append(" ").append(post).append(" ").append(reply_text);
  return out;
}

std::optional<ChannelEnvelope> open_envelope(std::string_view message) {
  const std::size_t first = message.find(' ');
  if (first == std::string_view::npos) return std::nullopt;
  const std::size_t second = message.find(' ', first + 1);
  if (second == std::string_view::npos) return std::nullopt;
  // The body is everything after the second space, further spaces included: "a1 7 x y" gives mark
  // "a1", post "7" and body "x y". It may be empty and is not checked.
  ChannelEnvelope envelope{message.substr(0, first), message.substr(first + 1, second - first - 1),
                           message.substr(second + 1)};
  const auto all = [](std::string_view text, auto accepted) {
    for (char c : text) {
      if (!accepted(c)) return false;
    }
    return true;
  };
  const auto hex = [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); };
  const auto digit = [](char c) { return c >= '0' && c <= '9'; };
  if (envelope.mark.empty() || envelope.mark.size() > 64 || !all(envelope.mark, hex) ||
      envelope.post.empty() || envelope.post.size() > 12 || !all(envelope.post, digit)) {
    return std::nullopt;
  }
  return envelope;
}

}  // namespace yanhai
