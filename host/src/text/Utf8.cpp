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

bool continuation(unsigned char c) { return (c & 0xC0) == 0x80; }

// How the scanner treats a byte where a character starts.
enum Kind : unsigned char { kPlain, kEscape, kTwo, kThree, kOther };

constexpr std::array<Kind, 256> make_kinds(bool json) {
  std::array<Kind, 256> kinds{};
  for (int c = 0; c < 256; ++c) {
    if (c < 0x80) {
      kinds[c] = json && !kEscapes[c].empty() ? kEscape : kPlain;
    } else if (c >= 0xC2 && c <= 0xDF) {
      kinds[c] = kTwo;
    } else if (c >= 0xE1 && c <= 0xEF && c != 0xED) {
      kinds[c] = kThree;  // E0 and ED restrict their second byte: left to sequence_length
    } else {
      kinds[c] = kOther;
    }
  }
  return kinds;
}
constexpr auto kTextKinds = make_kinds(false);
constexpr auto kJsonKinds = make_kinds(true);

// Text from the dictionary is runs of CJK (three-byte sequences) and ASCII markup full of
// quotes; output is written straight into `out`, which is grown ahead rather than appended to
// piece by piece. Anything unusual goes through sequence_length.
template <bool kJson>
void append_repaired(std::string& out, std::string_view bytes) {
  constexpr const auto& kinds = kJson ? kJsonKinds : kTextKinds;
  constexpr std::size_t kMostPerStep = 6;  // "\u0000"
  const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
  const auto* const end = p + bytes.size();
  std::size_t w = out.size();
  out.resize(w + bytes.size() + bytes.size() / 8 + 16);  // the bytes and some escapes
  char* o = out.data();
  std::size_t room = out.size();
  while (p != end) {
    if (room - w < kMostPerStep) {
      out.resize(room + static_cast<std::size_t>(end - p) + 64);  // doubles the capacity
      o = out.data();
      room = out.size();
    }
    const unsigned char c = *p;
    switch (kinds[c]) {
      case kPlain:
        o[w++] = static_cast<char>(c);
        ++p;
        continue;
      case kEscape: {
        const std::string_view escape = kEscapes[c];
        for (char e : escape) o[w++] = e;
        ++p;
        continue;
      }
      case kThree:
        if (end - p >= 3 && continuation(p[1]) && continuation(p[2])) {
          o[w] = static_cast<char>(c);
          o[w + 1] = static_cast<char>(p[1]);
          o[w + 2] = static_cast<char>(p[2]);
          w += 3;
          p += 3;
          continue;
        }
        break;
      case kTwo:
        if (end - p >= 2 && continuation(p[1])) {
          o[w] = static_cast<char>(c);
          o[w + 1] = static_cast<char>(p[1]);
          w += 2;
          p += 2;
          continue;
        }
        break;
      case kOther:
        break;
    }
    std::size_t invalid = 0;
    if (const std::size_t length = sequence_length(p, end, invalid)) {
      for (std::size_t k = 0; k < length; ++k) o[w++] = static_cast<char>(p[k]);
      p += length;
    } else {
      for (char r : kReplacement) o[w++] = r;
      p += invalid;
    }
  }
  out.resize(w);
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
