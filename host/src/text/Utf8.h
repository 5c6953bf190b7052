// Lossy UTF-8 repair and JSON string output.
//
// Text that comes from SQLite or from a request address is not guaranteed to be UTF-8. These
// helpers keep every valid sequence and replace each maximal invalid subpart with U+FFFD, the
// usual lossy decoding (one replacement per broken sequence, not per byte):
//
//   to_valid_utf8("a\xE4\xB8") == "a\uFFFD"
//
// They never stop at a NUL: the whole text is kept, and the JSON writer escapes it as \u0000.
// Valid text, the usual case, is recognised sixteen bytes at a time and copied in blocks; the
// JSON writer checks and escapes it in one pass, 32 bytes at a time where the processor has
// AVX2: a "select" of dictionary documents writes megabytes through here.
#pragma once

#include <string>
#include <string_view>

namespace yanhai {

// Appends `bytes` to `out`, every invalid UTF-8 subpart replaced with U+FFFD.
void append_valid_utf8(std::string& out, std::string_view bytes);

// Returns `bytes` with every invalid UTF-8 subpart replaced with U+FFFD.
std::string to_valid_utf8(std::string_view bytes);

// At most the first `max_bytes` of `bytes`, cut at a character boundary and marked with "…"
// when cut: for texts that quote input, which may be megabytes long.
std::string excerpt(std::string_view bytes, std::size_t max_bytes = 80);

// Appends `bytes` as one JSON string literal (quotes included), repaired as above.
void append_json_string(std::string& out, std::string_view bytes);

// For tests: makes append_json_string use its block writer of at most `widest` (0: SSE2 or
// none, 1: SSSE3, 2: AVX2; by default the widest the processor has) and returns the one chosen.
int use_json_writer(int widest);

}  // namespace yanhai
