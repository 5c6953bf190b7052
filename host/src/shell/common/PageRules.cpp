/*
 * Turns addresses and messages from the page into decisions, and replies, headers and dropped
 * paths into the text that is sent on. decide_navigation() and refuse_sender() both ask the given
 * AddressPolicy first, and only an address it does not allow is looked at further or refused.
 * open_envelope() splits a message into mark, post and text, and ChannelEnvelope::reply() puts
 * that mark and post in front of the answer. The functions keep no state between calls.
 */
#include "shell/common/PageRules.h"

#include <nlohmann/json.hpp>

#include "channel/Call.h"
#include "channel/WireScan.h"
#include "text/Utf8.h"

namespace yanhai {
namespace {

// Only `text` is lowered, so `prefix` must be given in lower case.
bool starts_with_ignoring_case(std::string_view text, std::string_view prefix) {
  if (text.size() < prefix.size()) return false;
  for (std::size_t i = 0; i < prefix.size(); ++i) {
    char c = text[i];
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (c != prefix[i]) return false;
  }
  return true;
}

int hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// A '%' without two hex digits after it is kept as it stands: "a%20b%" gives "a b%".
std::string percent_decoded(std::string_view text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '%' && i + 2 < text.size() && hex_value(text[i + 1]) >= 0 &&
        hex_value(text[i + 2]) >= 0) {
      out.push_back(static_cast<char>(hex_value(text[i + 1]) * 16 + hex_value(text[i + 2])));
      i += 2;
    } else {
      out.push_back(text[i]);
    }
  }
  return out;
}

}  // namespace

std::optional<std::string> windows_path_of_file_address(std::string_view address) {
  if (!starts_with_ignoring_case(address, "file://")) return std::nullopt;
  std::string_view rest = address.substr(7);
  // The query and fragment are cut before decoding, so an escaped "%23" or "%3F" stays part of the
  // file name.
  rest = rest.substr(0, rest.find_first_of("?#"));
  std::size_t slash = rest.find('/');
  std::string_view host = rest.substr(0, slash);
  std::string_view path = slash == std::string_view::npos ? "" : rest.substr(slash);
  std::string decoded = percent_decoded(path);
  std::string out;
  if (!host.empty() && !starts_with_ignoring_case(host, "localhost")) {
    out = "\\\\" + std::string(host);  // a share: \\server\share\...
  } else if (decoded.size() >= 3 && decoded[0] == '/' && decoded[2] == ':') {
    decoded.erase(0, 1);  // "/C:/x" is the drive path "C:/x"
  }
  for (char c : decoded) out.push_back(c == '/' ? '\\' : c);
  // Percent escapes can produce any byte sequence, so the finished path goes through
  // to_valid_utf8() before it is returned.
  return to_valid_utf8(out);
}

NavigationDecision decide_navigation(const AddressPolicy& policy, std::string_view address) {
  if (policy.allows(address)) return {NavigationAction::allow, {}};
  // Reached only for addresses outside the policy: a file address is reported as a drop with its
  // path, and is not navigated to.
  if (std::optional<std::string> path = windows_path_of_file_address(address)) {
    return {NavigationAction::file_drop, std::move(*path)};
  }
  return {NavigationAction::refuse, {}};
}

std::optional<std::string> refuse_sender(const AddressPolicy& policy, std::string_view sender,
                                         std::string_view wire_message) {
  if (policy.allows(sender)) return std::nullopt;
  // The id is read without building the message's tree: the refused message is outside input.
  return Call::error_reply(WireScan::of(wire_message).error_id.value_or(nullptr),
                           "commands are accepted only from the app's own pages");
}

std::string file_drop_script(const std::vector<std::string>& paths) {
  nlohmann::json list = nlohmann::json::array();
  // dump() throws on invalid UTF-8, so each path is converted before it enters the list.
  for (const std::string& path : paths) list.push_back(to_valid_utf8(path));
  // The list goes in as a JSON string literal, so no path can break out of it.
  return "window.dispatchEvent(new CustomEvent('file-drop', { detail: { paths: JSON.parse(" +
         nlohmann::json(list.dump()).dump() + ") } }));";
}

std::string header_block(const HttpResponse& response) {
  std::string block;
  for (const auto& [name, value] : response.headers) {
    // The separator goes between headers only: the block has no trailing CRLF, and no headers give
    // an empty string.
    if (!block.empty()) block += "\r\n";
    block += name + ": " + value;
  }
  return block;
}

std::string_view reason_phrase(int status) {
  switch (status) {
    case 200:
      return "OK";
    case 206:
      return "Partial Content";
    case 304:
      return "Not Modified";
    case 400:
      return "Bad Request";
    case 403:
      return "Forbidden";
    case 404:
      return "Not Found";
    case 405:
      return "Method Not Allowed";
    case 416:
      return "Range Not Satisfiable";
    case 500:
      return "Internal Server Error";
    default:
      // A status not listed above has no phrase.
      return "";
  }
}

std::string ChannelEnvelope::reply(std::string_view reply_text) const {
  std::string out;
  // The 2 counts the separating spaces.
  out.reserve(mark.size() + post.size() + 2 + reply_text.size());
  out.append(mark).append(" ").append(post).append(" ").append(reply_text);
  return out;
}

std::optional<ChannelEnvelope> open_envelope(std::string_view message) {
  const std::size_t first = message.find(' ');
  if (first == std::string_view::npos) return std::nullopt;
  // Only the first two spaces separate, so "3fa 12 a b" yields mark "3fa", post "12" and the text
  // "a b".
  const std::size_t second = message.find(' ', first + 1);
  if (second == std::string_view::npos) return std::nullopt;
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
  // The mark must be 1 to 64 lower-case hex digits and the post 1 to 12 decimal digits; two
  // adjacent spaces leave the post empty and are refused. The text after them is not checked here.
  if (envelope.mark.empty() || envelope.mark.size() > 64 || !all(envelope.mark, hex) ||
      envelope.post.empty() || envelope.post.size() > 12 || !all(envelope.post, digit)) {
    return std::nullopt;
  }
  return envelope;
}

}  // namespace yanhai
