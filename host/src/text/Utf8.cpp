#include "text/Utf8.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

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

// The repairing writer, for text that is not valid UTF-8 (valid text takes the faster paths
// below). Output is written straight into `out`, which is grown ahead rather than appended to
// piece by piece; anything unusual goes through sequence_length.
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

// One character at `p` checked by the scalar rules; returns its length, 0 when invalid.
std::size_t valid_length(const unsigned char* p, const unsigned char* end) {
  if (*p < 0x80) return 1;
  std::size_t invalid = 0;
  return sequence_length(p, end, invalid);
}

#ifdef __SSE2__
// Leads of two- and three-byte sequences among 16 bytes, as byte masks. Lead bytes whose
// second byte has a narrower range (E0, ED) or that start four-byte sequences count as
// "unusual", and their block goes to the scalar rules.
struct Leads {
  __m128i two, three;
};

Leads leads_of(__m128i b) {
  return {
      _mm_and_si128(_mm_cmpgt_epi8(b, _mm_set1_epi8(-63)), _mm_cmplt_epi8(b, _mm_set1_epi8(-32))),
      _mm_and_si128(_mm_cmpgt_epi8(b, _mm_set1_epi8(-33)), _mm_cmplt_epi8(b, _mm_set1_epi8(-16)))};
}

// True when the 16 bytes at `p` hold only ASCII, two-byte and three-byte characters (no E0, ED,
// C0, C1 or F0 and above), with exactly the continuation bytes their leads require, counting
// leads in the two bytes before `p`.
bool plain_block(const unsigned char* p) {
  const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
  const __m128i unusual = _mm_or_si128(
      _mm_or_si128(_mm_cmpeq_epi8(b, _mm_set1_epi8(-32)), _mm_cmpeq_epi8(b, _mm_set1_epi8(-19))),
      _mm_or_si128(_mm_and_si128(_mm_cmpgt_epi8(b, _mm_set1_epi8(-65)),
                                 _mm_cmplt_epi8(b, _mm_set1_epi8(-62))),
                   _mm_and_si128(_mm_cmpgt_epi8(b, _mm_set1_epi8(-17)),
                                 _mm_cmplt_epi8(b, _mm_setzero_si128()))));
  if (_mm_movemask_epi8(unusual) != 0) return false;
  const Leads one_back = leads_of(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p - 1)));
  const Leads two_back = leads_of(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p - 2)));
  const __m128i expected = _mm_or_si128(_mm_or_si128(one_back.two, one_back.three), two_back.three);
  const __m128i continuation = _mm_cmplt_epi8(b, _mm_set1_epi8(-64));
  return _mm_movemask_epi8(_mm_xor_si128(expected, continuation)) == 0;
}
#endif

// The start of the character that `p` is in or that a lead just before `p` begins: where the
// scalar rules pick up after a run of blocks.
const unsigned char* character_start(const unsigned char* p, const unsigned char* begin) {
  for (std::ptrdiff_t back = 1; back <= 3 && p - back >= begin; ++back) {
    const unsigned char c = p[-back];
    if (c < 0x80) break;
    if (c >= 0xC0) {
      const std::ptrdiff_t length = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : 2;
      return length > back ? p - back : p;
    }
  }
  return p;
}

// True when `bytes` is valid UTF-8: the common case, checked before any byte is written.
bool is_valid_utf8(std::string_view bytes) {
  const auto* const begin = reinterpret_cast<const unsigned char*>(bytes.data());
  const auto* const end = begin + bytes.size();
  const auto* p = begin;
#ifdef __SSE2__
  // Two bytes of look-behind for the blocks: the first character(s) by the scalar rules.
  while (p != end && p - begin < 2) {
    const std::size_t length = valid_length(p, end);
    if (length == 0) return false;
    p += length;
  }
  while (end - p >= 16) {
    if (plain_block(p)) {
      p += 16;
      continue;
    }
    // Back to the start of the character the block cut, then the scalar rules past the block.
    const auto* const stop = p + 16;
    p = character_start(p, begin);
    while (p < stop && p != end) {
      const std::size_t length = valid_length(p, end);
      if (length == 0) return false;
      p += length;
    }
  }
  p = character_start(p, begin);
#endif
  while (p != end) {
    const std::size_t length = valid_length(p, end);
    if (length == 0) return false;
    p += length;
  }
  return true;
}

// JSON escapes padded to eight bytes, so that each is one fixed-size copy.
struct PaddedEscape {
  char bytes[8];
  unsigned char length;
};
constexpr auto kPaddedEscapes = [] {
  std::array<PaddedEscape, 128> table{};
  for (int c = 0; c < 128; ++c) {
    const std::string_view escape(kEscapes[c].data(), kEscapes[c].size());
    for (std::size_t i = 0; i < escape.size(); ++i) table[c].bytes[i] = escape[i];
    table[c].length = static_cast<unsigned char>(escape.size());
  }
  return table;
}();

// Appends valid UTF-8 `bytes` with JSON's escapes. Only ASCII bytes ever need one, so the runs
// between them are copied sixteen bytes at a time.
void append_escaped_valid(std::string& out, std::string_view bytes) {
  const char* p = bytes.data();
  const char* const end = p + bytes.size();
  std::size_t w = out.size();
  out.resize(w + bytes.size() + bytes.size() / 8 + 64);
  char* o = out.data();
  std::size_t room = out.size();
  constexpr std::size_t kMostPerBlock = 16 * 6 + 32;
#ifdef __SSE2__
  // Loads reach up to 31 bytes past the block start, so blocks stop 32 bytes before the end.
  while (end - p >= 32) {
    if (room - w < kMostPerBlock) {
      out.resize(room + static_cast<std::size_t>(end - p) + kMostPerBlock);  // doubles
      o = out.data();
      room = out.size();
    }
    const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    const __m128i control =
        _mm_cmpeq_epi8(_mm_max_epu8(block, _mm_set1_epi8(0x1F)), _mm_set1_epi8(0x1F));
    const __m128i special = _mm_or_si128(_mm_cmpeq_epi8(block, _mm_set1_epi8('"')),
                                         _mm_cmpeq_epi8(block, _mm_set1_epi8('\\')));
    unsigned mask = static_cast<unsigned>(_mm_movemask_epi8(_mm_or_si128(control, special)));
    int pos = 0;
    while (mask != 0) {
      const int k = __builtin_ctz(mask);
      _mm_storeu_si128(reinterpret_cast<__m128i*>(o + w),
                       _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + pos)));
      w += static_cast<std::size_t>(k - pos);
      const PaddedEscape& escape = kPaddedEscapes[static_cast<unsigned char>(p[k])];
      std::memcpy(o + w, escape.bytes, 8);
      w += escape.length;
      pos = k + 1;
      mask &= mask - 1;
    }
    _mm_storeu_si128(reinterpret_cast<__m128i*>(o + w),
                     _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + pos)));
    w += static_cast<std::size_t>(16 - pos);
    p += 16;
  }
#endif
  while (p != end) {
    if (room - w < kMostPerBlock) {
      out.resize(room + static_cast<std::size_t>(end - p) + kMostPerBlock);
      o = out.data();
      room = out.size();
    }
    const auto c = static_cast<unsigned char>(*p++);
    if (c < 0x80 && kPaddedEscapes[c].length != 0) {
      std::memcpy(o + w, kPaddedEscapes[c].bytes, 8);
      w += kPaddedEscapes[c].length;
    } else {
      o[w++] = static_cast<char>(c);
    }
  }
  out.resize(w);
}

}  // namespace

void append_valid_utf8(std::string& out, std::string_view bytes) {
  if (is_valid_utf8(bytes)) {
    out.append(bytes);
  } else {
    append_repaired<false>(out, bytes);
  }
}

std::string to_valid_utf8(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size());
  append_valid_utf8(out, bytes);
  return out;
}

std::string excerpt(std::string_view bytes, std::size_t max_bytes) {
  if (bytes.size() <= max_bytes) return std::string(bytes);
  std::size_t cut = max_bytes;
  // Back up to the start of a character, so that the cut splits none.
  while (cut > 0 && continuation(static_cast<unsigned char>(bytes[cut]))) --cut;
  std::string out(bytes.substr(0, cut));
  out += "\xE2\x80\xA6";
  return out;
}

void append_json_string(std::string& out, std::string_view bytes) {
  out.push_back('"');
  if (is_valid_utf8(bytes)) {
    append_escaped_valid(out, bytes);
  } else {
    append_repaired<true>(out, bytes);
  }
  out.push_back('"');
}

}  // namespace yanhai
