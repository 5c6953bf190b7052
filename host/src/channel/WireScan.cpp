#include "channel/WireScan.h"

#include <charconv>
#include <cstdint>

namespace yanhai {
namespace {

bool is_space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

bool is_number_char(char c) {
  return (c >= '0' && c <= '9') || c == '-' || c == '+' || c == '.' || c == 'e' || c == 'E';
}

// An integer identifier from its token, or nothing ("1.5", "1e999" and junk are no ids).
std::optional<nlohmann::json> integer_id(std::string_view token) {
  if (token.empty() || token.size() > 24) return std::nullopt;
  // The usual short one read directly, as the parser would (unsigned when not negative).
  const bool negative = token.front() == '-';
  const std::string_view digits = token.substr(negative ? 1 : 0);
  if (!digits.empty() && digits.size() <= 18 && (digits.front() != '0' || digits.size() == 1) &&
      digits.find_first_not_of("0123456789") == std::string_view::npos) {
    std::int64_t value = 0;
    std::from_chars(digits.data(), digits.data() + digits.size(), value);
    if (negative) return nlohmann::json(-value);
    return nlohmann::json(static_cast<std::uint64_t>(value));
  }
  try {
    auto value = nlohmann::json::parse(token);
    if (value.is_number_integer()) return value;
  } catch (const nlohmann::json::exception&) {
  }
  return std::nullopt;
}

// Whether a member name, as its quoted token, is "error". Only a name with escapes needs the
// parser (which costs more than the rest of the scan); long names are no name we look for.
bool names_error(std::string_view quoted) {
  if (quoted.find('\\') == std::string_view::npos) return quoted == R"("error")";
  if (quoted.size() > 32) return false;
  try {
    const auto value = nlohmann::json::parse(quoted);
    return value.is_string() && value.get_ref<const std::string&>() == "error";
  } catch (const nlohmann::json::exception&) {
  }
  return false;
}

}  // namespace

WireScan WireScan::of(std::string_view text) {
  WireScan scan;
  // Takes the text lazily: past a limit, every later token would otherwise build it again.
  const auto refuse = [&scan](auto why) {
    if (!scan.refusal) scan.refusal = "invalid message: " + why();
  };
  if (text.size() > WireLimits::kMaxBytes) {
    refuse([] { return "larger than " + std::to_string(WireLimits::kMaxBytes) + " bytes"; });
  }
  std::size_t depth = 0;
  std::size_t elements = 0;
  bool top_is_object = false;
  bool name_expected = false;  // a string here is a member name of the top-level object
  bool error_next = false;     // the next token is the value of a top-level `error`
  bool name_is_error = false;  // the last member name of the top-level object

  // Scans on past a refusal: the identifiers usually come last.
  for (std::size_t i = 0; i < text.size();) {
    const char c = text[i];
    if (is_space(c)) {
      ++i;
      continue;
    }
    if (depth == 0 && elements > 0) break;  // the top-level value has ended
    const bool value_of_error = error_next;
    error_next = false;
    bool is_element = true;
    if (c == '{' || c == '[') {
      if (elements == 0) top_is_object = c == '{';
      if (++depth > WireLimits::kMaxDepth) {
        refuse([] {
          return "nested deeper than " + std::to_string(WireLimits::kMaxDepth) + " levels";
        });
      }
      name_expected = c == '{' && depth == 1;
      ++i;
    } else if (c == '}' || c == ']') {
      if (depth == 0) break;
      --depth;
      is_element = false;
      ++i;
    } else if (c == ',' || c == ':') {
      error_next = c == ':' && depth == 1 && top_is_object && name_is_error;
      name_expected = c == ',' && depth == 1 && top_is_object;
      is_element = false;
      ++i;
    } else if (c == '"') {
      const std::size_t start = i++;
      while (i < text.size() && text[i] != '"') i += text[i] == '\\' ? 2 : 1;
      if (i >= text.size()) break;  // unterminated: nothing after it can be read
      ++i;
      if (name_expected) name_is_error = names_error(text.substr(start, i - start));
      name_expected = false;
    } else if (is_number_char(c)) {
      const std::size_t start = i;
      while (i < text.size() && is_number_char(text[i])) ++i;
      if (value_of_error) scan.error_id = integer_id(text.substr(start, i - start));
    } else if (c >= 'a' && c <= 'z') {
      while (i < text.size() && text[i] >= 'a' && text[i] <= 'z') ++i;
    } else {
      break;  // not JSON from here on; the parser will say where
    }
    if (value_of_error && !(is_number_char(c))) scan.error_id.reset();
    if (is_element && ++elements > WireLimits::kMaxElements) {
      refuse([] {
        return "more than " + std::to_string(WireLimits::kMaxElements) + " values and names";
      });
    }
  }
  return scan;
}

}  // namespace yanhai
