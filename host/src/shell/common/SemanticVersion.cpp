/*
 * Takes a version text apart from the right, checking each part as it is cut off. parse removes
 * the build text first, then the pre-release, and what remains must be exactly three numbers; a
 * failed check at any step throws, so no half-read version is returned. to_string joins the parts
 * again in the same order.
 */
#include "shell/common/SemanticVersion.h"

#include <charconv>
#include <stdexcept>
#include <vector>

namespace yanhai {
namespace {

bool is_identifier_char(char c) {
  return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '-';
}

// True for an empty text too, so both callers rule out empty parts themselves.
bool all_digits(std::string_view s) {
  for (char c : s) {
    if (c < '0' || c > '9') return false;
  }
  return true;
}

std::vector<std::string_view> split_dots(std::string_view s) {
  std::vector<std::string_view> parts;
  for (std::size_t start = 0;;) {
    std::size_t dot = s.find('.', start);
    // At the last part dot is npos, and substr clamps the huge count to the end of the text. An
    // empty text yields one empty part, which is why "1.0.0+" is refused.
    parts.push_back(s.substr(start, dot - start));
    if (dot == std::string_view::npos) return parts;
    start = dot + 1;
  }
}

// A numeric part: digits only, no leading zero unless it is "0", fits 64 bits.
bool parse_number(std::string_view s, std::uint64_t& out) {
  if (s.empty() || !all_digits(s) || (s.size() > 1 && s[0] == '0')) return false;
  auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
  // A number too large for 64 bits passes the digit check but sets ec, so 18446744073709551616 is
  // refused.
  return ec == std::errc() && end == s.data() + s.size();
}

// Dot-separated identifiers; numeric pre-release identifiers must not have leading zeros.
bool valid_identifiers(std::string_view s, bool numeric_rule) {
  for (std::string_view id : split_dots(s)) {
    if (id.empty()) return false;
    for (char c : id) {
      if (!is_identifier_char(c)) return false;
    }
    // Refuses "01" but lets "0" and "01a" pass.
    if (numeric_rule && all_digits(id) && id.size() > 1 && id[0] == '0') return false;
  }
  return true;
}

}  // namespace

SemanticVersion SemanticVersion::parse(std::string_view text) {
  auto fail = [&] {
    return std::invalid_argument("invalid semantic version \"" + std::string(text) + "\"");
  };
  SemanticVersion v;
  std::string_view rest = text;
  // The build goes first because it may contain hyphens: searching "1.0.0+a-b" for "-" first would
  // find a pre-release inside the build.
  if (std::size_t plus = rest.find('+'); plus != std::string_view::npos) {
    v.build = rest.substr(plus + 1);
    if (!valid_identifiers(v.build, false)) throw fail();
    rest = rest.substr(0, plus);
  }
  if (std::size_t dash = rest.find('-'); dash != std::string_view::npos) {
    v.pre_release = rest.substr(dash + 1);
    if (!valid_identifiers(v.pre_release, true)) throw fail();
    rest = rest.substr(0, dash);
  }
  std::vector<std::string_view> core = split_dots(rest);
  if (core.size() != 3 || !parse_number(core[0], v.major) || !parse_number(core[1], v.minor) ||
      !parse_number(core[2], v.patch)) {
    throw fail();
  }
  return v;
}

std::string SemanticVersion::to_string() const {
  std::string s = std::to_string(major) + "." + std::to_string(minor) + "." + std::to_string(patch);
  if (!pre_release.empty()) s += "-" + pre_release;
  if (!build.empty()) s += "+" + build;
  return s;
}

}  // namespace yanhai
