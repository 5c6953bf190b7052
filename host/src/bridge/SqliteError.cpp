/*
 * Turns a failed SQLite call into a record, and the record into the text shown for it.
 */
#include "bridge/SqliteError.h"

#include <sqlite3.h>

#include "text/Utf8.h"

namespace yanhai {

SqliteError SqliteError::from_connection(sqlite3* db, int result) {
  const int code = sqlite3_errcode(db);
  const char* message = db != nullptr ? sqlite3_errmsg(db) : nullptr;
  // A connection that reports no failure leaves only `result`: 21 then reads "an SQLite error
  // (code 21)".
  if (code != SQLITE_OK && message != nullptr) return {code, to_valid_utf8(message)};
  return {result, std::nullopt};
}

SqliteError SqliteError::own(std::string message) { return {std::nullopt, std::move(message)}; }

std::string SqliteError::text() const {
  if (code && message) return *message + " (code " + std::to_string(*code) + ")";
  if (code) return "an SQLite error (code " + std::to_string(*code) + ")";
  if (message) return *message;
  return "an SQLite error";
}

}  // namespace yanhai
