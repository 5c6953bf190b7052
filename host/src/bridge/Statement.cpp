#include "bridge/Statement.h"

#include <sqlite3.h>

namespace yanhai {

void Statement::Finalize::operator()(sqlite3_stmt* statement) const noexcept {
  sqlite3_finalize(statement);
}

std::variant<Statement, SqliteError> Statement::prepare(sqlite3* db, const std::string& sql) {
  sqlite3_stmt* handle = nullptr;
  const int result = sqlite3_prepare_v2(db, sql.c_str(), -1, &handle, nullptr);
  Statement statement(db, handle);  // owns the handle from here on, even on failure
  if (result != SQLITE_OK) return SqliteError::from_connection(db, result);
  if (handle == nullptr) return SqliteError::from_connection(db, SQLITE_MISUSE);
  return statement;
}

std::optional<SqliteError> Statement::bind(int index, const BoundValue& value) {
  sqlite3_stmt* statement = handle_.get();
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
          return sqlite3_bind_text64(statement, index, v.data(), v.size(), SQLITE_TRANSIENT,
                                     SQLITE_UTF8);
        }
      },
      value);
  if (result != SQLITE_OK) return SqliteError::from_connection(db_, result);
  return std::nullopt;
}

std::optional<SqliteError> Statement::step(bool& row) {
  const int result = sqlite3_step(handle_.get());
  row = result == SQLITE_ROW;
  if (result == SQLITE_ROW || result == SQLITE_DONE) return std::nullopt;
  return SqliteError::from_connection(db_, result);
}

std::optional<SqliteError> Statement::reset() {
  const int result = sqlite3_reset(handle_.get());
  if (result != SQLITE_OK) return SqliteError::from_connection(db_, result);
  return std::nullopt;
}

}  // namespace yanhai
