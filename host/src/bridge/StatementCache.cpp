#include "bridge/StatementCache.h"

#include <sqlite3.h>

#include <algorithm>
#include <climits>

namespace yanhai {

StatementCache::StatementCache(sqlite3* db, std::size_t capacity)
    : db_(db), capacity_(std::max<std::size_t>(capacity, 1)) {
  entries_.reserve(capacity_);  // give_back then never allocates
}

StatementCache::~StatementCache() {
  for (const Entry& entry : entries_) sqlite3_finalize(entry.statement);
}

std::variant<Statement, SqliteError> StatementCache::take(const std::string& sql) {
  for (auto it = entries_.begin(); it != entries_.end(); ++it) {
    if (it->sql != sql) continue;
    Statement statement(db_, it->statement, *this, std::move(it->sql));
    if (&*it != &entries_.back()) *it = std::move(entries_.back());
    entries_.pop_back();
    return statement;
  }
  sqlite3_stmt* handle = nullptr;
  // The length with the terminator spares SQLite a copy of the text.
  const int length = sql.size() < INT_MAX ? static_cast<int>(sql.size() + 1) : -1;
  const int result =
      sqlite3_prepare_v3(db_, sql.c_str(), length, SQLITE_PREPARE_PERSISTENT, &handle, nullptr);
  if (result != SQLITE_OK) {
    auto error = SqliteError::from_connection(db_, result);
    sqlite3_finalize(handle);
    return error;
  }
  if (handle == nullptr) return SqliteError::from_connection(db_, SQLITE_MISUSE);
  return Statement(db_, handle, *this, sql);
}

void StatementCache::give_back(std::string sql, sqlite3_stmt* statement) noexcept {
  // Reset ends the statement's read of the file; it reports a failed last step, after which the
  // statement is not worth keeping.
  if (sqlite3_reset(statement) != SQLITE_OK) {
    sqlite3_finalize(statement);
    return;
  }
  sqlite3_clear_bindings(statement);
  for (const Entry& entry : entries_) {
    if (entry.sql == sql) {  // the same text was prepared twice meanwhile: one is enough
      sqlite3_finalize(statement);
      return;
    }
  }
  if (entries_.size() >= capacity_) {
    const auto oldest =
        std::min_element(entries_.begin(), entries_.end(),
                         [](const Entry& a, const Entry& b) { return a.last_used < b.last_used; });
    sqlite3_finalize(oldest->statement);
    if (&*oldest != &entries_.back()) *oldest = std::move(entries_.back());
    entries_.pop_back();
  }
  entries_.push_back({std::move(sql), statement, ++clock_});
}

}  // namespace yanhai
