/*
 * Writes the rows of an SQLite statement as JSON objects at the end of a caller's string. The
 * constructor settles once which columns are written and prepares their escaped keys; append_row
 * then adds the values of the current row. The statement must therefore stand on a row at each
 * append_row call and keep the columns it had at construction.
 */
#include "bridge/RowWriter.h"

#include <sqlite3.h>

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <string_view>
#include <unordered_set>

#include "text/Utf8.h"

namespace yanhai {
namespace {

void append_integer(std::string& out, sqlite3_int64 value) {
  // The longest value, -9223372036854775808, takes 20 characters, so to_chars cannot run out of
  // room.
  char buffer[24];
  const auto end = std::to_chars(buffer, buffer + sizeof buffer, value).ptr;
  out.append(buffer, end);
}

void append_real(std::string& out, double value) {
  if (!std::isfinite(value)) {  // JSON has no infinity; SQLite stores no NaN
    out.append("null");
    return;
  }
  char buffer[32];
  const auto end = std::to_chars(buffer, buffer + sizeof buffer, value).ptr;
  const std::string_view text(buffer, static_cast<std::size_t>(end - buffer));
  out.append(text);
  // Shortest round-trip form; keep a REAL recognisable as one ("2.0", not "2").
  if (text.find_first_of(".e") == std::string_view::npos) out.append(".0");
}

// Decimal texts of all byte values, built at compile time so that a blob needs no number
// formatting per byte. 207 is stored as "2", "0", "7" and length 3; 7 as "7" and length 1.
constexpr auto kByteTexts = [] {
  std::array<std::array<char, 4>, 256> table{};  // digits, then the length in the last slot
  for (int b = 0; b < 256; ++b) {
    int n = 0;
    if (b >= 100) table[b][n++] = static_cast<char>('0' + b / 100);
    // Tested on the whole byte, not on the tens digit, so the inner zero of 207 is kept.
    if (b >= 10) table[b][n++] = static_cast<char>('0' + b / 10 % 10);
    table[b][n++] = static_cast<char>('0' + b % 10);
    table[b][3] = static_cast<char>(n);
  }
  return table;
}();

void append_blob(std::string& out, const unsigned char* bytes, int size) {
  out.push_back('[');
  for (int i = 0; i < size; ++i) {
    if (i != 0) out.push_back(',');
    const auto& text = kByteTexts[bytes[i]];
    out.append(text.data(), static_cast<std::size_t>(text[3]));
  }
  out.push_back(']');
}

}  // namespace

RowWriter::RowWriter(sqlite3_stmt* statement) : statement_(statement) {
  const int count = sqlite3_column_count(statement);
  std::vector<std::string> names(static_cast<std::size_t>(count));
  for (int i = 0; i < count; ++i) {
    // Copied at once, because SQLite may drop the name's memory when the statement is prepared
    // again or finalized.
    const char* name = sqlite3_column_name(statement, i);
    names[static_cast<std::size_t>(i)] = to_valid_utf8(name != nullptr ? name : "");
  }
  // Scan from the right so that the rightmost column of a name is the one kept.
  std::unordered_set<std::string_view> seen;
  // Columns a, b, a are collected as index 2 (a) and index 1 (b), while index 0 is skipped as a
  // repeat. After the reversal a row reads b, then a. The views in `seen` point into `names`,
  // which must not change during the loop.
  for (int i = count - 1; i >= 0; --i) {
    const std::string& name = names[static_cast<std::size_t>(i)];
    if (!seen.insert(name).second) continue;
    std::string member;
    append_json_string(member, name);
    member.push_back(':');
    columns_.push_back({i, std::move(member)});
  }
  std::reverse(columns_.begin(), columns_.end());  // read in index order
}

std::optional<SqliteError> RowWriter::append_row(std::string& out) const {
  out.push_back('{');
  bool first = true;
  for (const Column& column : columns_) {
    if (!first) out.push_back(',');
    first = false;
    out.append(column.member);
    // The type is asked before any value is fetched, and each getter matches it, so SQLite
    // converts nothing.
    switch (sqlite3_column_type(statement_, column.index)) {
      case SQLITE_INTEGER:
        append_integer(out, sqlite3_column_int64(statement_, column.index));
        break;
      case SQLITE_FLOAT:
        append_real(out, sqlite3_column_double(statement_, column.index));
        break;
      case SQLITE_TEXT: {
        const auto* text = sqlite3_column_text(statement_, column.index);
        // On this failure `out` keeps the unfinished object, so the caller must discard or cut it.
        if (text == nullptr) return SqliteError::own("cannot read a text column");
        // The whole value, NULs included: its length, not its terminator, ends it.
        const auto size = static_cast<std::size_t>(sqlite3_column_bytes(statement_, column.index));
        append_json_string(out, {reinterpret_cast<const char*>(text), size});
        break;
      }
      case SQLITE_BLOB: {
        const auto* bytes =
            static_cast<const unsigned char*>(sqlite3_column_blob(statement_, column.index));
        // SQLite returns a null pointer for a blob of length zero, which is written as "[]".
        append_blob(out, bytes,
                    bytes != nullptr ? sqlite3_column_bytes(statement_, column.index) : 0);
        break;
      }
      default:
        // An SQL NULL still gets its key, so every row carries the same members.
        out.append("null");
    }
  }
  out.push_back('}');
  return std::nullopt;
}

}  // namespace yanhai
