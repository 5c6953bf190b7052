#include "text/Utf8.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstring>

#ifdef __SSE2__
#include <emmintrin.h>
#if defined(__GNUC__)  // GCC, MinGW and clang: SSSE3 code chosen at run time
#define YANHAI_SSSE3_AT_RUN_TIME 1
#include <immintrin.h>
#endif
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

// Writes `c`, an ASCII byte, at `o`, escaped when JSON needs it; returns the bytes written.
std::size_t put_ascii(char* o, unsigned char c) {
  const PaddedEscape& escape = kPaddedEscapes[c];
  if (escape.length == 0) {
    *o = static_cast<char>(c);
    return 1;
  }
  std::memcpy(o, escape.bytes, 8);
  return escape.length;
}

// Checks and writes the characters from `s` until one ends at or past `stop`, by the scalar
// rules: ASCII escaped, other characters copied. Returns where it stopped, or null at an
// invalid sequence. `o + w` needs room for six bytes per byte read.
const unsigned char* put_checked(const unsigned char* s, const unsigned char* stop,
                                 const unsigned char* end, char* o, std::size_t& w) {
  while (s < stop) {
    if (*s < 0x80) {
      w += put_ascii(o + w, *s++);
      continue;
    }
    std::size_t invalid = 0;
    const std::size_t length = sequence_length(s, end, invalid);
    if (length == 0) return nullptr;
    std::memcpy(o + w, s, length);
    w += length;
    s += length;
  }
  return s;
}

// Appends `bytes` as the inside of a JSON string when they are valid UTF-8, in one pass that
// checks, escapes and copies sixteen bytes at a time; returns false, with `out` as it was, when
// they are not. Only ASCII bytes ever need an escape, so the runs between escapes are copied
// whole; blocks of ASCII need no check at all.
bool append_escaped_if_valid(std::string& out, std::string_view bytes) {
  const std::size_t start = out.size();
  const auto* const begin = reinterpret_cast<const unsigned char*>(bytes.data());
  const auto* const end = begin + bytes.size();
  const auto* p = begin;
  std::size_t w = start;
  out.resize(start + bytes.size() + bytes.size() / 8 + 64);  // the bytes and some escapes
  char* o = out.data();
  std::size_t room = out.size();
  // A block checked by the scalar rules reads up to 22 bytes (from the start of a character
  // before it to the end of one after it), each escaped to at most six.
  constexpr std::size_t kMostPerBlock = 22 * 6 + 16;
#ifdef __SSE2__
  // The leads of the block before, whose continuations may lie in this one.
  __m128i before_any = _mm_setzero_si128();
  __m128i before_three = _mm_setzero_si128();
  bool open = false;  // a sequence of the block before goes on into this one
  // Loads reach up to 31 bytes past the block start, so blocks stop 32 bytes before the end.
  while (end - p >= 32) {
    if (room - w < kMostPerBlock) {
      out.resize(room + static_cast<std::size_t>(end - p) + kMostPerBlock);  // doubles
      o = out.data();
      room = out.size();
    }
    const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    if (_mm_movemask_epi8(b) != 0 || open) {
      // Only ASCII, two- and three-byte characters (no C0, C1, E0, ED, nor F0 and above, which
      // the scalar rules check), with exactly the continuation bytes their leads require.
      const __m128i unusual =
          _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(b, _mm_set1_epi8(-32)),
                                    _mm_cmpeq_epi8(b, _mm_set1_epi8(-19))),
                       _mm_or_si128(_mm_and_si128(_mm_cmpgt_epi8(b, _mm_set1_epi8(-65)),
                                                  _mm_cmplt_epi8(b, _mm_set1_epi8(-62))),
                                    _mm_and_si128(_mm_cmpgt_epi8(b, _mm_set1_epi8(-17)),
                                                  _mm_cmplt_epi8(b, _mm_setzero_si128()))));
      const Leads leads = leads_of(b);
      const __m128i any = _mm_or_si128(leads.two, leads.three);
      const __m128i expected = _mm_or_si128(
          _mm_or_si128(_mm_slli_si128(any, 1), _mm_srli_si128(before_any, 15)),
          _mm_or_si128(_mm_slli_si128(leads.three, 2), _mm_srli_si128(before_three, 14)));
      const __m128i continuation = _mm_cmplt_epi8(b, _mm_set1_epi8(-64));
      if (_mm_movemask_epi8(_mm_or_si128(unusual, _mm_xor_si128(expected, continuation))) != 0) {
        // Back to the start of the character the block cuts (its bytes before `p` were copied
        // as they are), then the scalar rules past the block.
        const auto* const from = character_start(p, begin);
        w -= static_cast<std::size_t>(p - from);
        p = put_checked(from, p + 16, end, o, w);
        if (p == nullptr) {
          out.resize(start);
          return false;
        }
        before_any = before_three = _mm_setzero_si128();
        open = false;
        continue;
      }
      before_any = any;
      before_three = leads.three;
      open = ((_mm_movemask_epi8(any) >> 15) | (_mm_movemask_epi8(leads.three) >> 14)) != 0;
    } else {
      before_any = before_three = _mm_setzero_si128();
    }
    const __m128i control =
        _mm_cmpeq_epi8(_mm_max_epu8(b, _mm_set1_epi8(0x1F)), _mm_set1_epi8(0x1F));
    const __m128i special =
        _mm_or_si128(_mm_cmpeq_epi8(b, _mm_set1_epi8('"')), _mm_cmpeq_epi8(b, _mm_set1_epi8('\\')));
    unsigned mask = static_cast<unsigned>(_mm_movemask_epi8(_mm_or_si128(control, special)));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(o + w), b);
    if (mask == 0) {
      w += 16;
      p += 16;
      continue;
    }
    int pos = 0;
    while (mask != 0) {
      const int k = __builtin_ctz(mask);
      _mm_storeu_si128(reinterpret_cast<__m128i*>(o + w),
                       _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + pos)));
      w += static_cast<std::size_t>(k - pos);
      const auto c = static_cast<unsigned char>(p[k]);
      if (c >= 0x20) {  // '"' or '\\': a backslash, then the byte itself with the next run
        o[w++] = '\\';
        pos = k;
      } else {
        std::memcpy(o + w, kPaddedEscapes[c].bytes, 8);
        w += kPaddedEscapes[c].length;
        pos = k + 1;
      }
      mask &= mask - 1;
    }
    _mm_storeu_si128(reinterpret_cast<__m128i*>(o + w),
                     _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + pos)));
    w += static_cast<std::size_t>(16 - pos);
    p += 16;
  }
  // The rest by the scalar rules, from the start of the character the last block cut.
  const auto* const from = character_start(p, begin);
  w -= static_cast<std::size_t>(p - from);
  p = from;
#endif
  if (room - w < static_cast<std::size_t>(end - p) * 6 + 8) {  // escapes are copied as 8 bytes
    out.resize(w + static_cast<std::size_t>(end - p) * 6 + 8);
    o = out.data();
  }
  if (put_checked(p, end, end, o, w) == nullptr) {
    out.resize(start);
    return false;
  }
  out.resize(w);
  return true;
}

#ifdef YANHAI_SSSE3_AT_RUN_TIME
// The same writer for processors with SSSE3 (nearly all x86-64 ones), whose byte shuffle both
// checks UTF-8 and expands escapes without a branch per byte or per escape.
//
// The check is Keiser and Lemire's ("Validating UTF-8 in less than one instruction per byte",
// 2021): three tables, indexed by the high and low nibble of a byte and the high nibble of the
// byte after it, give the errors that nibble allows; their AND is the errors of the pair. What
// pairs cannot tell (a third or fourth byte) comes from the leads two and three bytes before.
namespace ssse3 {

constexpr unsigned char kTooShort = 1 << 0;      // a lead, then ASCII or a lead
constexpr unsigned char kTooLong = 1 << 1;       // ASCII, then a continuation
constexpr unsigned char kOverlong3 = 1 << 2;     // E0, then 80..9F
constexpr unsigned char kTooLarge = 1 << 3;      // F4, then 90..BF; F5..FF, then 90..BF
constexpr unsigned char kSurrogate = 1 << 4;     // ED, then A0..BF
constexpr unsigned char kOverlong2 = 1 << 5;     // C0 or C1, then a continuation
constexpr unsigned char kTooLarge1000 = 1 << 6;  // F5..FF, then 80..8F
constexpr unsigned char kOverlong4 = 1 << 6;     // F0, then 80..8F
constexpr unsigned char kTwoConts = 1 << 7;      // a continuation, then a continuation
constexpr unsigned char kCarry = kTooShort | kTooLong | kTwoConts;

struct alignas(16) Bytes16 {
  unsigned char b[16];
};

constexpr Bytes16 kFirstHigh = {
    {kTooLong, kTooLong, kTooLong, kTooLong, kTooLong, kTooLong, kTooLong, kTooLong, kTwoConts,
     kTwoConts, kTwoConts, kTwoConts, kTooShort | kOverlong2, kTooShort,
     kTooShort | kOverlong3 | kSurrogate, kTooShort | kTooLarge | kTooLarge1000 | kOverlong4}};
constexpr unsigned char kAbove = kCarry | kTooLarge | kTooLarge1000;
constexpr Bytes16 kFirstLow = {{kCarry | kOverlong3 | kOverlong2 | kOverlong4, kCarry | kOverlong2,
                                kCarry, kCarry, kCarry | kTooLarge, kAbove, kAbove, kAbove, kAbove,
                                kAbove, kAbove, kAbove, kAbove, kAbove | kSurrogate, kAbove,
                                kAbove}};
constexpr unsigned char kCont = kTooLong | kOverlong2 | kTwoConts;
constexpr Bytes16 kSecondHigh = {
    {kTooShort, kTooShort, kTooShort, kTooShort, kTooShort, kTooShort, kTooShort, kTooShort,
     kCont | kOverlong3 | kTooLarge1000 | kOverlong4, kCont | kOverlong3 | kTooLarge,
     kCont | kSurrogate | kTooLarge, kCont | kSurrogate | kTooLarge, kTooShort, kTooShort,
     kTooShort, kTooShort}};

__attribute__((target("ssse3"))) __m128i load(const Bytes16& bytes) {
  return _mm_load_si128(reinterpret_cast<const __m128i*>(bytes.b));
}

// The errors of the 16 bytes `input`, whose 16 predecessors were `before`: zero when valid
// (a sequence left open at the end is the next block's to find).
__attribute__((target("ssse3"))) __m128i errors(__m128i input, __m128i before) {
  const __m128i nibble = _mm_set1_epi8(0x0F);
  const __m128i prev1 = _mm_alignr_epi8(input, before, 15);
  const __m128i pairs = _mm_and_si128(
      _mm_and_si128(
          _mm_shuffle_epi8(load(kFirstHigh), _mm_and_si128(_mm_srli_epi16(prev1, 4), nibble)),
          _mm_shuffle_epi8(load(kFirstLow), _mm_and_si128(prev1, nibble))),
      _mm_shuffle_epi8(load(kSecondHigh), _mm_and_si128(_mm_srli_epi16(input, 4), nibble)));
  // A third or fourth byte must be a continuation, which pairs report as kTwoConts: the two
  // cancel out, and either alone is an error.
  const __m128i third = _mm_subs_epu8(_mm_alignr_epi8(input, before, 14), _mm_set1_epi8(0x60));
  const __m128i fourth = _mm_subs_epu8(_mm_alignr_epi8(input, before, 13), _mm_set1_epi8(0x70));
  const __m128i must_continue =
      _mm_and_si128(_mm_or_si128(third, fourth), _mm_set1_epi8(static_cast<char>(0x80)));
  return _mm_xor_si128(pairs, must_continue);
}

// For each mask of the bytes among eight that need a backslash ('"' and '\\'): the shuffle that
// spreads the eight bytes out with a gap before each of those, the backslashes for the gaps,
// and the length written.
struct Spread {
  Bytes16 shuffle;
  Bytes16 backslashes;
  unsigned char length;
};
constexpr auto kSpreads = [] {
  std::array<Spread, 256> table{};
  for (unsigned mask = 0; mask < 256; ++mask) {
    Spread& spread = table[mask];
    for (auto& b : spread.shuffle.b) b = 0x80;  // zero
    unsigned char at = 0;
    for (unsigned char i = 0; i < 8; ++i) {
      if ((mask >> i) & 1u) spread.backslashes.b[at++] = '\\';
      spread.shuffle.b[at++] = i;
    }
    spread.length = at;
  }
  return table;
}();

__attribute__((target("ssse3"))) std::size_t put_spread(char* o, __m128i eight, unsigned mask) {
  const Spread& spread = kSpreads[mask];
  _mm_storeu_si128(
      reinterpret_cast<__m128i*>(o),
      _mm_or_si128(_mm_shuffle_epi8(eight, load(spread.shuffle)), load(spread.backslashes)));
  return spread.length;
}

// Where a writer is in its text: `w` bytes of `out` written, `p` the next byte to read.
struct Cursor {
  std::string& out;
  const std::size_t start;  // out's size before the text
  const unsigned char* const begin;
  const unsigned char* const end;
  const unsigned char* p;
  std::size_t w;
  char* o;
  std::size_t room;

  Cursor(std::string& text, std::string_view bytes)
      : out(text),
        start(text.size()),
        begin(reinterpret_cast<const unsigned char*>(bytes.data())),
        end(begin + bytes.size()),
        p(begin),
        w(start) {
    out.resize(start + bytes.size() + bytes.size() / 8 + 64);  // the bytes and some escapes
    o = out.data();
    room = out.size();
  }

  void make_room(std::size_t most) {
    if (room - w >= most) return;
    out.resize(room + static_cast<std::size_t>(end - p) + most);  // doubles
    o = out.data();
    room = out.size();
  }

  // Each byte of a block on its own: for the rare block with control characters.
  void put_each(int count) {
    for (int k = 0; k < count; ++k) {
      const auto c = p[k];
      if (c < 0x80) {
        w += put_ascii(o + w, c);
      } else {
        o[w++] = static_cast<char>(c);
      }
    }
    p += count;
  }

  bool fail() {
    out.resize(start);
    return false;
  }
};

// Writes the text from `at.p` on, sixteen bytes at a time, `before` holding the sixteen bytes
// before it (zeros at the start) and `error` the errors found so far.
__attribute__((target("ssse3"))) bool finish(Cursor& at, __m128i before, __m128i error) {
  constexpr std::size_t kMostPerBlock = 16 * 8;  // escapes are copied as eight bytes
  // Kept in locals: every byte stored could otherwise be taken to change the cursor.
  const auto* p = at.p;
  std::size_t w = at.w;
  char* o = at.o;
  const __m128i space = _mm_set1_epi8(0x1F);
  const __m128i quote = _mm_set1_epi8('"');
  const __m128i backslash = _mm_set1_epi8('\\');
  while (at.end - p >= 16) {
    if (at.room - w < kMostPerBlock) {
      at.p = p;
      at.w = w;
      at.make_room(kMostPerBlock);
      o = at.o;
    }
    const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    error = _mm_or_si128(error, errors(b, before));
    before = b;
    if (_mm_movemask_epi8(_mm_cmpeq_epi8(_mm_max_epu8(b, space), space)) != 0) {
      at.p = p;
      at.w = w;
      at.put_each(16);  // control characters: rare
      p = at.p;
      w = at.w;
      continue;
    }
    const auto mask = static_cast<unsigned>(
        _mm_movemask_epi8(_mm_or_si128(_mm_cmpeq_epi8(b, quote), _mm_cmpeq_epi8(b, backslash))));
    w += put_spread(o + w, b, mask & 0xFFu);
    w += put_spread(o + w, _mm_srli_si128(b, 8), mask >> 8);
    p += 16;
  }
  if (_mm_movemask_epi8(_mm_cmpeq_epi8(error, _mm_setzero_si128())) != 0xFFFF) return at.fail();
  // The rest by the scalar rules, from the start of the character the last block cut (its bytes
  // before `p` were copied as they are).
  const auto* const from = character_start(p, at.begin);
  at.p = from;
  at.w = w - static_cast<std::size_t>(p - from);
  at.make_room(static_cast<std::size_t>(at.end - from) * 6 + 8);
  w = at.w;
  if (put_checked(from, at.end, at.end, at.o, w) == nullptr) return at.fail();
  at.out.resize(w);
  return true;
}

// As append_escaped_if_valid above, for processors with SSSE3.
__attribute__((target("ssse3"))) bool append_escaped_if_valid(std::string& out,
                                                              std::string_view bytes) {
  Cursor at(out, bytes);
  return finish(at, _mm_setzero_si128(), _mm_setzero_si128());
}

// The errors of the 32 bytes `input`, whose 32 predecessors were `before`, as errors() above.
__attribute__((target("avx2"))) __m256i errors(__m256i input, __m256i before) {
  const __m256i nibble = _mm256_set1_epi8(0x0F);
  const __m256i straddle = _mm256_permute2x128_si256(before, input, 0x21);
  const __m256i prev1 = _mm256_alignr_epi8(input, straddle, 15);
  const __m256i pairs = _mm256_and_si256(
      _mm256_and_si256(_mm256_shuffle_epi8(_mm256_broadcastsi128_si256(load(kFirstHigh)),
                                           _mm256_and_si256(_mm256_srli_epi16(prev1, 4), nibble)),
                       _mm256_shuffle_epi8(_mm256_broadcastsi128_si256(load(kFirstLow)),
                                           _mm256_and_si256(prev1, nibble))),
      _mm256_shuffle_epi8(_mm256_broadcastsi128_si256(load(kSecondHigh)),
                          _mm256_and_si256(_mm256_srli_epi16(input, 4), nibble)));
  const __m256i third =
      _mm256_subs_epu8(_mm256_alignr_epi8(input, straddle, 14), _mm256_set1_epi8(0x60));
  const __m256i fourth =
      _mm256_subs_epu8(_mm256_alignr_epi8(input, straddle, 13), _mm256_set1_epi8(0x70));
  const __m256i must_continue =
      _mm256_and_si256(_mm256_or_si256(third, fourth), _mm256_set1_epi8(static_cast<char>(0x80)));
  return _mm256_xor_si256(pairs, must_continue);
}

// As append_escaped_if_valid above, 32 bytes at a time, for processors with AVX2.
__attribute__((target("avx2"))) bool append_escaped_if_valid_avx2(std::string& out,
                                                                  std::string_view bytes) {
  Cursor at(out, bytes);
  constexpr std::size_t kMostPerBlock = 32 * 8;
  const auto* p = at.p;  // in locals, as in finish()
  std::size_t w = at.w;
  char* o = at.o;
  const __m256i space = _mm256_set1_epi8(0x1F);
  const __m256i quote = _mm256_set1_epi8('"');
  const __m256i backslash = _mm256_set1_epi8('\\');
  __m256i before = _mm256_setzero_si256();
  __m256i error = _mm256_setzero_si256();
  while (at.end - p >= 32) {
    if (at.room - w < kMostPerBlock) {
      at.p = p;
      at.w = w;
      at.make_room(kMostPerBlock);
      o = at.o;
    }
    const __m256i b = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
    error = _mm256_or_si256(error, errors(b, before));
    before = b;
    if (_mm256_movemask_epi8(_mm256_cmpeq_epi8(_mm256_max_epu8(b, space), space)) != 0) {
      at.p = p;
      at.w = w;
      at.put_each(32);
      p = at.p;
      w = at.w;
      continue;
    }
    const auto mask = static_cast<unsigned>(_mm256_movemask_epi8(
        _mm256_or_si256(_mm256_cmpeq_epi8(b, quote), _mm256_cmpeq_epi8(b, backslash))));
    const __m128i low = _mm256_castsi256_si128(b);
    const __m128i high = _mm256_extracti128_si256(b, 1);
    w += put_spread(o + w, low, mask & 0xFFu);
    w += put_spread(o + w, _mm_srli_si128(low, 8), (mask >> 8) & 0xFFu);
    w += put_spread(o + w, high, (mask >> 16) & 0xFFu);
    w += put_spread(o + w, _mm_srli_si128(high, 8), mask >> 24);
    p += 32;
  }
  at.p = p;
  at.w = w;
  return finish(at, _mm256_extracti128_si256(before, 1),
                _mm_or_si128(_mm256_castsi256_si128(error), _mm256_extracti128_si256(error, 1)));
}

}  // namespace ssse3

// The widest writer the processor allows.
int detect_json_writer() {
  if (__builtin_cpu_supports("avx2")) return 2;
  if (__builtin_cpu_supports("ssse3")) return 1;
  return 0;
}
std::atomic<int> json_writer{detect_json_writer()};
#endif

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

int use_json_writer(int widest) {
#ifdef YANHAI_SSSE3_AT_RUN_TIME
  const int chosen = std::min(widest, detect_json_writer());
  json_writer.store(chosen);
  return chosen;
#else
  (void)widest;
  return 0;
#endif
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
#ifdef YANHAI_SSSE3_AT_RUN_TIME
  bool valid;
  switch (json_writer.load(std::memory_order_relaxed)) {
    case 2:
      valid = ssse3::append_escaped_if_valid_avx2(out, bytes);
      break;
    case 1:
      valid = ssse3::append_escaped_if_valid(out, bytes);
      break;
    default:
      valid = append_escaped_if_valid(out, bytes);
  }
#else
  const bool valid = append_escaped_if_valid(out, bytes);
#endif
  if (!valid) append_repaired<true>(out, bytes);
  out.push_back('"');
}

}  // namespace yanhai
