// A prepared statement owned by the one command that prepared it: finalized when it goes, on
// every path.
#pragma once

#include <memory>
#include <string>
#include <variant>

#include "bridge/BoundValue.h"
#include "bridge/SqliteError.h"

struct sqlite3;
struct sqlite3_stmt;

namespace yanhai {

class Statement {
 public:
  // Prepares the first statement of `sql` (sqlite3_prepare_v2 up to the terminating NUL); text
  // after it is ignored. Text that holds no statement fails with code 21 (SQLITE_MISUSE), as a
  // step of the missing statement would.
  static std::variant<Statement, SqliteError> prepare(sqlite3* db, const std::string& sql);

  // Binds `value` to the parameter `index` (from 1).
  std::optional<SqliteError> bind(int index, const BoundValue& value);

  // One step; SQLITE_ROW and SQLITE_DONE are not failures. `row` tells which of them it was.
  std::optional<SqliteError> step(bool& row);

  std::optional<SqliteError> reset();

  sqlite3_stmt* get() const { return handle_.get(); }
  sqlite3* connection() const { return db_; }

 private:
  struct Finalize {
    void operator()(sqlite3_stmt* statement) const noexcept;
  };

  Statement(sqlite3* db, sqlite3_stmt* statement) : db_(db), handle_(statement) {}

  sqlite3* db_;
  std::unique_ptr<sqlite3_stmt, Finalize> handle_;
};

}  // namespace yanhai
