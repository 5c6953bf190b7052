#include "bridge/DatabaseBridge.h"

#include <sqlite3.h>

#include <nlohmann/json.hpp>

#include "bridge/BoundValue.h"
#include "bridge/RowWriter.h"
#include "bridge/Statement.h"

namespace yanhai {
namespace {

constexpr std::string_view kNull = "null";
constexpr std::size_t kRowHeadroom = 64 * 1024;

bool has_nul(const std::string& text) { return text.find('\0') != std::string::npos; }

// The name SQLite is handed for `path`. Debian's SQLite reads names that start with "file:" as
// URIs whatever the open flags say, so "file:x?mode=memory" would open no file at all; "./"
// in front makes it the plain relative file name it is.
std::string file_name(const std::string& path) {
  return path.starts_with("file:") ? "./" + path : path;
}

// Binds `elements` by position to the indexes 1, 2, 3 …; an element that binds nothing leaves
// its index as it was.
std::optional<SqliteError> bind_by_position(Statement& statement, const nlohmann::json& elements) {
  int index = 0;
  for (const auto& element : elements) {
    ++index;
    if (const auto value = to_bound_value(element)) {
      if (auto error = statement.bind(index, *value)) return error;
    }
  }
  return std::nullopt;
}

// The first statement of `sql` on the connection under `path`, taken while `locked` holds the
// registry; the caller keeps the lock until the statement has gone back.
std::variant<Statement, BridgeError> prepare_first(const ConnectionRegistry::Locked& locked,
                                                   const std::string& path,
                                                   const std::string& sql) {
  OpenDatabase* db = locked.find(path);
  if (db == nullptr) return BridgeError::NotOpened{path};
  if (has_nul(sql)) return SqliteError::own("failed to process a string");
  auto taken = db->statements.take(sql);
  if (auto* error = std::get_if<SqliteError>(&taken)) return std::move(*error);
  return std::get<Statement>(std::move(taken));
}

}  // namespace

BridgeResult DatabaseBridge::open(const std::string& path, Ticket ticket) {
  if (has_nul(path)) return SqliteError::own("failed to process a path");
  sqlite3* handle = nullptr;
  // No mutex of SQLite's own: the registry lock already keeps every use of the connection to
  // one thread at a time, and SQLite would otherwise lock and unlock at each call, several
  // times for every row read. (sqlite3_interrupt, the one call made without the registry lock,
  // is safe from any thread.)
  const int result =
      sqlite3_open_v2(file_name(path).c_str(), &handle,
                      SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr);
  Connection connection(handle);
  if (result != SQLITE_OK) return SqliteError::from_connection(handle, result);
  registry_.lock(std::move(ticket)).put(path, std::move(connection));
  return std::string(kNull);
}

BridgeResult DatabaseBridge::close(const std::string& path, Ticket ticket) {
  if (!registry_.lock(std::move(ticket)).remove(path)) return BridgeError::NotOpened{path};
  return std::string(kNull);
}

BridgeResult DatabaseBridge::execute(const std::string& path, const std::string& sql,
                                     Ticket ticket) {
  const auto locked = registry_.lock(std::move(ticket));
  OpenDatabase* opened = locked.find(path);
  if (opened == nullptr) return BridgeError::NotOpened{path};
  if (has_nul(sql)) return SqliteError::own("failed to process a string");
  sqlite3* db = opened->connection.get();
  const int result = sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr);
  if (result != SQLITE_OK) return SqliteError::from_connection(db, result);
  return std::string(kNull);
}

BridgeResult DatabaseBridge::execute2(const std::string& path, const std::string& sql,
                                      const nlohmann::json& values, Ticket ticket) {
  const auto locked = registry_.lock(std::move(ticket));
  auto prepared = prepare_first(locked, path, sql);
  if (auto* error = std::get_if<BridgeError>(&prepared)) return std::move(*error);
  Statement& statement = std::get<Statement>(prepared);

  bool row = false;
  if (!values.empty() && values.front().is_array()) {
    // Checked before anything runs, so that a malformed batch changes nothing.
    for (const auto& element : values) {
      if (!element.is_array()) return SqliteError::own("every element of a batch must be an array");
    }
    for (const auto& element : values) {
      if (auto error = bind_by_position(statement, element)) return std::move(*error);
      if (auto error = statement.step(row)) return std::move(*error);
      if (auto error = statement.reset()) return std::move(*error);
    }
  } else {
    if (auto error = bind_by_position(statement, values)) return std::move(*error);
    if (auto error = statement.step(row)) return std::move(*error);
  }
  return std::string(kNull);
}

BridgeResult DatabaseBridge::select(const std::string& path, const std::string& sql,
                                    const nlohmann::json& values, Ticket ticket) {
  std::string out;
  if (auto error = select_into(out, path, sql, values, std::move(ticket))) return std::move(*error);
  return out;
}

std::optional<BridgeError> DatabaseBridge::select_into(std::string& out, const std::string& path,
                                                       const std::string& sql,
                                                       const nlohmann::json& values,
                                                       Ticket ticket) {
  const auto locked = registry_.lock(std::move(ticket));
  auto prepared = prepare_first(locked, path, sql);
  if (auto* error = std::get_if<BridgeError>(&prepared)) return std::move(*error);
  Statement& statement = std::get<Statement>(prepared);

  int index = 0;
  for (const auto& element : values) {
    // Elements that bind nothing are left out: the later ones move one index down.
    if (const auto value = to_bound_value(element)) {
      if (auto error = statement.bind(++index, *value)) return std::move(*error);
    }
  }

  out.push_back('[');
  // The columns are read at the first row: a kept statement is prepared again in its first step
  // when the schema has changed, and its columns may have changed with it.
  std::optional<RowWriter> rows;
  for (bool row = true;;) {
    if (auto error = statement.step(row)) return std::move(*error);
    if (!row) break;
    // A large result grows its text fourfold rather than twofold: fewer copies of megabytes,
    // and capacity not yet written costs address space only.
    if (out.capacity() - out.size() < kRowHeadroom) out.reserve(4 * out.capacity() + kRowHeadroom);
    if (rows) {
      out.push_back(',');
    } else {
      rows.emplace(statement.get());
    }
    if (auto error = rows->append_row(out)) return std::move(*error);
  }
  out.push_back(']');
  return std::nullopt;
}

}  // namespace yanhai
