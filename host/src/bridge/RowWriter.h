// Writes the rows of a prepared statement as bridge rows, straight into JSON text.
//
// A "select" result can be many megabytes of dictionary documents; writing the reply text
// directly instead of building a JSON tree first keeps the whole path close to the cost of
// SQLite's own stepping.
//
//   RowWriter rows(statement);        // reads the result-column names once
//   while (statement steps to a row) rows.append_row(out);   // {"a":1,"b":"x"}
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "bridge/SqliteError.h"

struct sqlite3_stmt;

namespace yanhai {

class RowWriter {
 public:
  explicit RowWriter(sqlite3_stmt* statement);

  // Appends the current row as one JSON object: one member per distinct column name (the
  // rightmost column of a shared name wins), each value by its storage class.
  std::optional<SqliteError> append_row(std::string& out) const;

 private:
  struct Column {
    int index;
    std::string member;  // the name as a JSON string literal followed by ':'
  };

  sqlite3_stmt* statement_;
  std::vector<Column> columns_;  // only the columns that give a member
};

}  // namespace yanhai
