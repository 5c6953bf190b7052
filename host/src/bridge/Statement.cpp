/*
 * Runs one borrowed prepared statement: values are bound, rows are stepped, and the destructor
 * hands the handle to the cache that lent it. A non-null handle marks the object that owes this
 * return, so moving passes the duty on. Failures are returned as records read from the connection
 * right after the failing call.
 */
#include "bridge/Statement.h"

#include <sqlite3.h>

#include "bridge/StatementCache.h"

namespace yanhai {

Statement::Statement(Statement&& other) noexcept
    : db_(other.db_), handle_(other.handle_), home_(other.home_), sql_(std::move(other.sql_)) {
  // Otherwise both destructors would give the same handle back.
  other.handle_ = nullptr;
}

Statement::~Statement() {
  if (handle_ != nullptr) home_->give_back(std::move(sql_), handle_);
}

std::optional<SqliteError> Statement::bind(int index, const BoundValue& value) {
  sqlite3_stmt* statement = handle_;
  const int result = std::visit(
      [&](const auto& v) -> int {
        using T = std::decay_t<decltype(v)>;
        if constexpr (std::is_same_v<T, Null>) {
          return sqlite3_bind_null(statement, index);
        } else if constexpr (std::is_same_v<T, std::int64_t>) {
          return sqlite3_bind_int64(statement, index, v);
        } else if constexpr (std::is_same_v<T, double>) {
          return sqlite3_bind_double(statement, index, v);
        } else {
          // SQLITE_TRANSIENT makes SQLite copy the text during the call, so `value` need not live
          // until the step.
          return sqlite3_bind_text64(statement, index, v.data(), v.size(), SQLITE_TRANSIENT,
                                     SQLITE_UTF8);
        }
      },
      value);
  if (result != SQLITE_OK) return SqliteError::from_connection(db_, result);
  return std::nullopt;
}

std::optional<SqliteError> Statement::step(bool& row) {
  const int result = sqlite3_step(handle_);
  // A failed step also leaves `row` false.
  row = result == SQLITE_ROW;
  if (result == SQLITE_ROW || result == SQLITE_DONE) return std::nullopt;
  return SqliteError::from_connection(db_, result);
}

std::optional<SqliteError> Statement::reset() {
  const int result = sqlite3_reset(handle_);
  if (result != SQLITE_OK) return SqliteError::from_connection(db_, result);
  return std::nullopt;
}

}  // namespace yanhai
