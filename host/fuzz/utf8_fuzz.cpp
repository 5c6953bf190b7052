// The UTF-8 repair and the JSON string writer against a plain reference decoder written from
// the Unicode rule (each maximal subpart of an ill-formed sequence becomes one U+FFFD).
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

#include "text/Utf8.h"

namespace {

// One character at a time, the bounds of the second byte from the lead byte (Unicode table
// 3-7), every later byte 80..BF.
std::string reference_repair(std::string_view in) {
  std::string out;
  std::size_t i = 0;
  while (i < in.size()) {
    const auto lead = static_cast<unsigned char>(in[i]);
    if (lead < 0x80) {
      out.push_back(static_cast<char>(lead));
      ++i;
      continue;
    }
    int need = 0;
    unsigned low = 0x80, high = 0xBF;
    if (lead >= 0xC2 && lead <= 0xDF)
      need = 1;
    else if (lead == 0xE0)
      need = 2, low = 0xA0;
    else if (lead >= 0xE1 && lead <= 0xEC)
      need = 2;
    else if (lead == 0xED)
      need = 2, high = 0x9F;
    else if (lead >= 0xEE && lead <= 0xEF)
      need = 2;
    else if (lead == 0xF0)
      need = 3, low = 0x90;
    else if (lead >= 0xF1 && lead <= 0xF3)
      need = 3;
    else if (lead == 0xF4)
      need = 3, high = 0x8F;
    int got = 0;
    while (got < need && i + 1 + got < in.size()) {
      const auto c = static_cast<unsigned char>(in[i + 1 + got]);
      if (c < (got == 0 ? low : 0x80) || c > (got == 0 ? high : 0xBF)) break;
      ++got;
    }
    if (need > 0 && got == need) {
      out.append(in.substr(i, need + 1));
    } else {
      out.append("\xEF\xBF\xBD");
    }
    i += need > 0 && got == need ? need + 1 : got + 1;
  }
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  const std::string repaired = yanhai::to_valid_utf8(bytes);
  if (repaired != reference_repair(bytes)) std::abort();

  // Under every block writer the processor has, the same literal.
  std::string first;
  for (int writer = 0; writer <= 2; ++writer) {
    if (yanhai::use_json_writer(writer) != writer) continue;
    std::string literal = "x";  // appends keep what was there
    yanhai::append_json_string(literal, bytes);
    if (literal.front() != 'x') std::abort();
    // A strict parser reads the literal back as exactly the repaired text.
    if (nlohmann::json::parse(literal.substr(1)).get<std::string>() != repaired) std::abort();
    if (first.empty()) first = literal;
    if (literal != first) std::abort();
  }

  const std::size_t limit = size % 97;
  const std::string cut = yanhai::excerpt(repaired, limit);
  if (repaired.size() <= limit) {
    if (cut != repaired) std::abort();
  } else if (cut.size() > limit + 3 || !repaired.starts_with(cut.substr(0, cut.size() - 3)) ||
             yanhai::to_valid_utf8(cut) != cut) {
    std::abort();
  }
  return 0;
}
