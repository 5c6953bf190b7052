// The statements prepared on one connection, kept by their SQL text for the next command that
// runs the same text: the page sends the same few statements again and again, and preparing one
// costs as much as reading a hundred dictionary rows.
//
//   StatementCache statements(db);
//   {
//     auto taken = statements.take(sql);  // a Statement, reset and with nothing bound
//     ...                                 // bind, step
//   }                                     // back into the cache
//
// A statement is lent to one command at a time: taking removes it from the cache. It comes back
// reset (so it holds no lock on the file) with its bindings cleared; one whose last step failed
// is finalized instead. At most `capacity` statements are kept, the least recently used going
// first. SQLite re-prepares a kept statement itself when the schema has changed since.
//
// The cache, and so every statement it keeps, must go before its connection closes; a
// Statement must not outlive the cache it came from.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <variant>
#include <vector>

#include "bridge/SqliteError.h"
#include "bridge/Statement.h"

struct sqlite3;
struct sqlite3_stmt;

namespace yanhai {

class StatementCache {
 public:
  static constexpr std::size_t kCapacity = 32;

  explicit StatementCache(sqlite3* db, std::size_t capacity = kCapacity);
  StatementCache(const StatementCache&) = delete;
  StatementCache& operator=(const StatementCache&) = delete;
  // Finalizes every statement kept.
  ~StatementCache();

  // The first statement of `sql` (which must hold no NUL), from the cache or prepared now; text
  // after it is ignored. Text that holds no statement fails with code 21 (SQLITE_MISUSE), as a
  // step of the missing statement would.
  std::variant<Statement, SqliteError> take(const std::string& sql);

  // How many statements wait in the cache.
  std::size_t size() const { return entries_.size(); }

 private:
  friend class Statement;
  void give_back(std::string sql, sqlite3_stmt* statement) noexcept;

  struct Entry {
    std::string sql;
    sqlite3_stmt* statement;
    std::uint64_t last_used;
  };

  sqlite3* db_;
  std::size_t capacity_;
  std::uint64_t clock_ = 0;
  std::vector<Entry> entries_;  // few: a linear search beats hashing long SQL texts
};

}  // namespace yanhai
