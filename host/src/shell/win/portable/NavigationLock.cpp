/*
 * Sorts a navigation address into allow, file drop or refuse. The policy is asked first, so a
 * file: address becomes a dropped path only when the policy does not allow it. The path is cut
 * out, percent-decoded, given backslashes and then repaired to valid UTF-8, since decoded bytes
 * can be anything.
 */
#include "shell/win/portable/NavigationLock.h"

#include "text/Utf8.h"

namespace yanhai {
namespace {

// Only `text` is folded, and only its ASCII letters, so `prefix` must be given in lower case.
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

std::string percent_decoded(std::string_view text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    // An escape needs both hex digits: "%20" becomes a space (2 * 16 + 0 = 32), while a cut or
    // malformed one such as "%4" or "%zz" is kept as written.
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
  // The query and fragment go before decoding, so an escaped "%23" stays in the path as '#'.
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
  return to_valid_utf8(out);
}

NavigationDecision decide_navigation(const AddressPolicy& policy, std::string_view address) {
  if (policy.allows(address)) return {NavigationAction::allow, {}};
  if (std::optional<std::string> path = windows_path_of_file_address(address)) {
    return {NavigationAction::file_drop, std::move(*path)};
  }
  return {NavigationAction::refuse, {}};
}

}  // namespace yanhai
