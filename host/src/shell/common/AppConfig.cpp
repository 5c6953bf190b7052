/*
 * Builds the start-up context from the compiled-in configuration: the version is parsed first,
 * then a non-empty development address is reduced to its origin. An address that cannot be reduced
 * throws std::invalid_argument with the address and the reason in its text. Nothing is returned
 * half built, since a throw leaves before the context is handed over.
 */
#include "shell/common/AppConfig.h"

#include <charconv>
#include <stdexcept>

namespace yanhai {
namespace {

bool is_scheme_char(char c, bool first) {
  bool alpha = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
  if (first) return alpha;
  return alpha || (c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.';
}

char lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

// The origin "scheme://host[:port]" of an http(s) address; the reason it is none otherwise.
std::string dev_origin_of(std::string_view address) {
  auto fail = [&](std::string_view why) {
    return std::invalid_argument("invalid development address \"" + std::string(address) +
                                 "\": " + std::string(why));
  };
  std::size_t colon = address.find(':');
  if (colon == std::string_view::npos || colon == 0) throw fail("not an absolute address");
  std::string scheme;
  for (std::size_t i = 0; i < colon; ++i) {
    if (!is_scheme_char(address[i], i == 0)) throw fail("not an absolute address");
    scheme.push_back(lower(address[i]));
  }
  std::string_view rest = address.substr(colon + 1);
  if ((scheme != "http" && scheme != "https") || !rest.starts_with("//")) {
    throw fail("not an http address");
  }
  rest.remove_prefix(2);
  std::string_view authority = rest.substr(0, rest.find_first_of("/?#"));
  if (std::size_t at = authority.rfind('@'); at != std::string_view::npos) {
    authority.remove_prefix(at + 1);
  }
  // An IPv6 literal keeps its colons inside the brackets.
  std::size_t host_end = authority.starts_with('[') ? authority.find(']') : 0;
  if (host_end == std::string_view::npos) throw fail("invalid host");
  // The search starts at the closing bracket, or at 0 without one, so the first colon found is the
  // port's.
  std::size_t port_colon = authority.find(':', host_end);
  std::string_view host = authority.substr(0, port_colon);
  if (host.empty()) throw fail("not an http address");
  std::string origin = scheme + "://" + std::string(host);
  if (port_colon != std::string_view::npos) {
    std::string_view digits = authority.substr(port_colon + 1);
    if (!digits.empty()) {
      unsigned port = 0;
      auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), port);
      // The end check refuses "80a", where from_chars stops early without an error; a number too
      // large for unsigned is refused through ec.
      if (ec != std::errc() || end != digits.data() + digits.size() || port > 65535) {
        throw fail("invalid port");
      }
      // An empty port and port 0 both leave the origin without one.
      if (port > 0) origin += ":" + std::to_string(port);
    }
  }
  return origin;
}

}  // namespace

AppContext make_app_context(AppConfig config) {
  AppContext context{
      .config = {}, .version = SemanticVersion::parse(config.version), .dev_origin = {}};
  if (!config.dev_url.empty()) context.dev_origin = dev_origin_of(config.dev_url);
  // Moved last, because the version and the address are read from config before this.
  context.config = std::move(config);
  return context;
}

}  // namespace yanhai
