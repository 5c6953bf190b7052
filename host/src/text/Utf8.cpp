#include "text/Utf8.h"

#include <array>
#include <cstdint>

namespace yanhai {
namespace {

constexpr std::string_view kReplacement = "\xEF\xBF\xBD";

// Length of the valid sequence at `p` (1 to 4 bytes), or 0 when it is invalid; then `invalid`
// holds the length of the maximal subpart to replace.
std::size_t sequence_length(const unsigned char* p, const unsigned char* end,
                            std::size_t& invalid) {
  const unsigned char lead = *p;
  std::size_t need;
  unsigned char lower = 0x80;
  unsigned char upper = 0xBF;
  if (lead >= 0xC2 && lead <= 0xDF) {
    need = 1;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    need = 2;
    if (lead == 0xE0) lower = 0xA0;
    if (lead == 0xED) upper = 0x9F;  // no surrogates
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    need = 3;
    if (lead == 0xF0) lower = 0x90;
    if (lead == 0xF4) upper = 0x8F;  // nothing above U+10FFFF
  } else {
    invalid = 1;
    return 0;
  }
  for (std::size_t k = 1; k <= need; ++k) {
    if (p + k == end || p[k] < lower || p[k] > upper) {
      invalid = k;
      return 0;
    }
    lower = 0x80;
    upper = 0xBF;
  }
  return need + 1;
}

// For the JSON writer: the escape of each ASCII byte, empty when it stands for itself.
constexpr std::array<std::string_view, 128> make_escapes() {
  std::array<std::string_view, 128> table{};
  constexpr std::string_view controls[32] = {
      "\\u0000", "\\u0001", "\\u0002", "\\u0003", "\\u0004", "\\u0005", "\\u0006", "\\u0007",
      "\\b",     "\\t",     "\\n",     "\\u000b", "\\f",     "\\r",     "\\u000e", "\\u000f",
      "\\u0010", "\\u0011", "\\u0012", "\\u0013", "\\u0014", "\\u0015", "\\u0016", "\\u0017",
      "\\u0018", "\\u0019", "\\u001a", "\\u001b", "\\u001c", "\\u001d", "\\u001e", "\\u001f"};
  for (int c = 0; c < 32; ++c) table[c] = controls[c];
  table['"'] = "\\\"";
  table['\\'] = "\\\\";
  return table;
}
constexpr auto kEscapes = make_escapes();

template <bool kJson>
void append_repaired(std::string& out, std::string_view bytes) {
  const auto* begin = reinterpret_cast<const unsigned char*>(bytes.data());
  const auto* end = begin + bytes.size();
  const auto* run = begin;  // start of bytes not yet copied
  const auto flush = [&](const unsigned char* upto) {
    out.append(reinterpret_cast<const char*>(run), static_cast<std::size_t>(upto - run));
  };
  const auto* p = begin;
  while (p != end) {
    const unsigned char c = *p;
    if (c < 0x80) {
      if constexpr (kJson) {
        if (!kEscapes[c].empty()) {
          flush(p);
          out.append(kEscapes[c]);
          run = ++p;
          continue;
        }
      }
      ++p;
      continue;
    }
    std::size_t invalid = 0;
    if (const std::size_t length = sequence_length(p, end, invalid)) {
      p += length;
      continue;
    }
    flush(p);
    out.append(kReplacement);
    p += invalid;
    run = p;
  }
  flush(end);
}

}  // namespace

void append_valid_utf8(std::string& out, std::string_view bytes) {
  append_repaired<false>(out, bytes);
}

std::string to_valid_utf8(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size());
  append_valid_utf8(out, bytes);
  return out;
}

void append_json_string(std::string& out, std::string_view bytes) {
  out.push_back('"');
  append_repaired<true>(out, bytes);
  out.push_back('"');
}

}  // namespace yanhai
