#include "text/Utf8.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cstdint>
#include <string>
#include <vector>

namespace yanhai {
namespace {

using namespace std::string_literals;

const std::string kFffd = "\xEF\xBF\xBD";

struct RepairCase {
  const char* what;
  std::string input;
  std::string expected;
};

void PrintTo(const RepairCase& c, std::ostream* os) { *os << c.what; }

class Utf8Repair : public testing::TestWithParam<RepairCase> {};

TEST_P(Utf8Repair, ReplacesEachMaximalInvalidSubpart) {
  EXPECT_EQ(to_valid_utf8(GetParam().input), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Utf8Repair,
    testing::Values(
        RepairCase{"ascii", "abc", "abc"},
        RepairCase{"cjk and astral kept", "中文\xF0\x9F\x98\x80", "中文\xF0\x9F\x98\x80"},
        RepairCase{"nul kept", "a\0b"s, "a\0b"s},
        RepairCase{"truncated at end is one", "a\xE4\xB8", "a" + kFffd},
        RepairCase{"truncated before ascii is one", "\xE4\xB8z", kFffd + "z"},
        RepairCase{"lone continuation", "\x80", kFffd},
        RepairCase{"overlong two bytes", "\xC0\x80", kFffd + kFffd},
        RepairCase{"overlong three bytes", "\xE0\x80\x80", kFffd + kFffd + kFffd},
        RepairCase{"surrogate", "\xED\xA0\x80", kFffd + kFffd + kFffd},
        RepairCase{"above U+10FFFF", "\xF4\x90\x80\x80", kFffd + kFffd + kFffd + kFffd},
        RepairCase{"invalid lead", "\xFF", kFffd},
        // The Unicode standard's own example of maximal subparts.
        RepairCase{"standard example", "\x61\xF1\x80\x80\xE1\x80\xC2\x62\x80\x63\x80\xBF\x64",
                   "a" + kFffd + kFffd + kFffd + "b" + kFffd + "c" + kFffd + kFffd + "d"}),
    [](const auto& info) {
      std::string name;
      for (char c : std::string(info.param.what)) name += std::isalnum(c) ? c : '_';
      return name;
    });

// The JSON writer has one block writer per width of the processor's vector instructions; each
// case runs under every one this processor has.
class Utf8Json : public testing::TestWithParam<int> {
 protected:
  void SetUp() override {
    if (use_json_writer(GetParam()) != GetParam()) GTEST_SKIP() << "not on this processor";
  }
  void TearDown() override { use_json_writer(2); }
};

INSTANTIATE_TEST_SUITE_P(Writers, Utf8Json, testing::Values(0, 1, 2), [](const auto& info) {
  return std::string(info.param == 0 ? "Sse2" : info.param == 1 ? "Ssse3" : "Avx2");
});

TEST_P(Utf8Json, JsonStringEscapesControlsQuotesAndRepairs) {
  std::string out;
  append_json_string(out, "q\"b\\n\n\t\x01\0中\xFF"s);
  EXPECT_EQ(out, "\"q\\\"b\\\\n\\n\\t\\u0001\\u0000中" + kFffd + "\"");
}

// Escapes and replacements can make the output several times longer than the input; the
// writer must grow its buffer and keep what `out` held before.
TEST_P(Utf8Json, LongTextsKeepWhatWasThereAndGrowAsNeeded) {
  struct Unit {
    std::string bytes, as_json, as_text;
  };
  const std::vector<Unit> units = {{"\0"s, "\\u0000", "\0"s}, {"\xFF", kFffd, kFffd},
                                   {"\"", "\\\"", "\""},      {"中", "中", "中"},
                                   {"a", "a", "a"},           {"\xE4\xB8", kFffd, kFffd}};
  for (const auto& unit : units) {
    std::string input, expected_json = "before\"", expected_text = "before";
    for (int i = 0; i < 5000; ++i) {
      input += unit.bytes;
      expected_json += unit.as_json;
      expected_text += unit.as_text;
    }
    expected_json += '"';
    std::string json = "before";
    append_json_string(json, input);
    EXPECT_EQ(json, expected_json) << unit.as_json;
    std::string text = "before";
    append_valid_utf8(text, input);
    EXPECT_EQ(text, expected_text) << unit.as_json;
  }
}

// Long texts take the block-wise paths. Built from pieces that cannot merge with their
// neighbours, a text must come out as the concatenation of its pieces' own results, whatever
// the alignment of an odd piece among the blocks.
TEST_P(Utf8Json, LongTextsAreWrittenAsTheirPiecesAtEveryAlignment) {
  const std::vector<std::string> odd = {"\"",
                                        "\\",
                                        "\n",
                                        "\x1F",
                                        "\0"s,
                                        "\xC3\xA9",
                                        "\xDF\xBF",
                                        "\xE0\xA0\x80",
                                        "\xED\x9F\xBF",
                                        "\xEF\xBF\xBF",
                                        "\xF0\x9F\x98\x80",
                                        "\xF4\x8F\xBF\xBF",
                                        "\xFF",
                                        "\xC0\xAF",
                                        "\xED\xA0\x80",
                                        "\xE4\xB8",
                                        "\xF0\x9F\x98",
                                        "\xC2",
                                        "\xE0\x80",
                                        "\xF4\x90",
                                        "a\x80",
                                        "a\xBF\xBF"};
  const auto check = [](const std::vector<std::string>& pieces) {
    std::string input, expected_json = "\"", expected_text;
    for (const auto& piece : pieces) {
      input += piece;
      std::string json;
      append_json_string(json, piece);
      expected_json += json.substr(1, json.size() - 2);
      expected_text += to_valid_utf8(piece);
    }
    expected_json += '"';
    std::string json;
    append_json_string(json, input);
    EXPECT_EQ(json, expected_json);
    EXPECT_EQ(to_valid_utf8(input), expected_text);
  };
  for (const auto& piece : odd) {
    // Every offset of the piece, after ASCII and after CJK, in a sea of CJK: one odd piece
    // alone decides whether the text is valid.
    for (int before = 0; before < 48; ++before) {
      std::vector<std::string> ascii_first(static_cast<std::size_t>(before), "a");
      ascii_first.push_back(piece);
      ascii_first.insert(ascii_first.end(), 12, "中文");
      check(ascii_first);
      std::vector<std::string> cjk_first(static_cast<std::size_t>(before / 3), "中");
      cjk_first.insert(cjk_first.end(), static_cast<std::size_t>(before % 3), "a");
      cjk_first.push_back(piece);
      cjk_first.insert(cjk_first.end(), 12, "中");
      check(cjk_first);
    }
  }
  // And mixed at random.
  std::uint32_t seed = 7;
  const auto next = [&seed] { return (seed = seed * 1664525u + 1013904223u) >> 16; };
  for (int text = 0; text < 300; ++text) {
    std::vector<std::string> pieces;
    for (auto count = 20 + next() % 200; count > 0; --count) {
      pieces.push_back(next() % 8 == 0 ? odd[next() % odd.size()] : "中文");
    }
    check(pieces);
  }
}

}  // namespace
}  // namespace yanhai
