// The record a failed SQLite call yields, and its text as the page sees it.
//
//   SqliteError{1, "no such table: Dictionary"}.text() == "no such table: Dictionary (code 1)"
#pragma once

#include <optional>
#include <string>

struct sqlite3;

namespace yanhai {

struct SqliteError {
  std::optional<int> code;
  std::optional<std::string> message;

  // Builds the record after a call on `db` returned `result`: the connection's error code and
  // message when it has them, otherwise `result` alone.
  static SqliteError from_connection(sqlite3* db, int result);

  // One of the bridge's own messages, which carry no code.
  static SqliteError own(std::string message);

  // "{message} (code {code})", "an SQLite error (code {code})", the message alone, or
  // "an SQLite error".
  std::string text() const;

  bool operator==(const SqliteError&) const = default;
};

}  // namespace yanhai
