// A prepared statement lent to the one command that runs it, from its connection's
// StatementCache: when the command is done with it, it goes back there, reset and with nothing
// bound, on every path.
#pragma once

#include <string>

#include "bridge/BoundValue.h"
#include "bridge/SqliteError.h"

struct sqlite3;
struct sqlite3_stmt;

namespace yanhai {

class StatementCache;

class Statement {
 public:
  Statement(Statement&& other) noexcept;
  Statement& operator=(Statement&&) = delete;
  Statement(const Statement&) = delete;
  ~Statement();

  // Binds `value` to the parameter `index` (from 1).
  std::optional<SqliteError> bind(int index, const BoundValue& value);

  // One step; SQLITE_ROW and SQLITE_DONE are not failures. `row` tells which of them it was.
  std::optional<SqliteError> step(bool& row);

  std::optional<SqliteError> reset();

  sqlite3_stmt* get() const { return handle_; }
  sqlite3* connection() const { return db_; }

 private:
  friend class StatementCache;
  Statement(sqlite3* db, sqlite3_stmt* handle, StatementCache& home, std::string sql)
      : db_(db), handle_(handle), home_(&home), sql_(std::move(sql)) {}

  sqlite3* db_;
  sqlite3_stmt* handle_;  // null once moved from
  StatementCache* home_;
  std::string sql_;  // the text it was prepared from: its key in home_
};

}  // namespace yanhai
