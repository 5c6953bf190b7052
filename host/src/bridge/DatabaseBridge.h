// The page's way to SQLite: open database files by path, run statements and queries on them,
// answer in JSON.
//
// Every command returns the JSON text its call resolves with, or the BridgeError it is rejected
// with. Commands may be called from any thread; they run one at a time under the registry lock.
//
//   DatabaseBridge bridge;
//   bridge.open("./dict.db");                                         // "null"
//   bridge.select("./dict.db", "select 1 as a", json::array());      // "[{\"a\":1}]"
#pragma once

#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <string>
#include <variant>

#include "bridge/BridgeError.h"
#include "bridge/ConnectionRegistry.h"

namespace yanhai {

// JSON text on success, the failure otherwise.
using BridgeResult = std::variant<std::string, BridgeError>;

class DatabaseBridge {
 public:
  DatabaseBridge() = default;
  DatabaseBridge(const DatabaseBridge&) = delete;
  DatabaseBridge& operator=(const DatabaseBridge&) = delete;

  using Ticket = ConnectionRegistry::Ticket;

  // A place in the line for the registry lock: a command handed it runs after every command
  // that drew earlier. Commands given no ticket join the line when they need the lock.
  Ticket draw_ticket() { return registry_.draw_ticket(); }

  // Opens (read-write, created if missing) the file `path` names and registers it, replacing
  // and closing a connection already registered under the same text. The path is a file name,
  // never a URI: "file:x?mode=ro" is a file of that name in the working directory.
  BridgeResult open(const std::string& path, Ticket ticket = {});

  // Closes and forgets the connection under `path`.
  BridgeResult close(const std::string& path, Ticket ticket = {});

  // Runs every statement of `sql` in order until one fails; rows are dropped.
  BridgeResult execute(const std::string& path, const std::string& sql, Ticket ticket = {});

  // Runs the first statement of `sql` by one step, once per element of `values` when its first
  // element is an array (batch), else once with `values` bound by position.
  BridgeResult execute2(const std::string& path, const std::string& sql,
                        const nlohmann::json& values, Ticket ticket = {});

  // Runs the first statement of `sql` to its end with `values` bound (elements that bind
  // nothing are left out) and resolves with its rows.
  BridgeResult select(const std::string& path, const std::string& sql, const nlohmann::json& values,
                      Ticket ticket = {});

  // As select, but appends the rows' JSON text to `out`, so that a reply can be written around
  // them without copying megabytes; on failure `out` is left partly written.
  std::optional<BridgeError> select_into(std::string& out, const std::string& path,
                                         const std::string& sql, const nlohmann::json& values,
                                         Ticket ticket = {});

  // Makes running database work stop soon (see ConnectionRegistry::interrupt_all).
  void interrupt() { registry_.interrupt_all(); }

 private:
  ConnectionRegistry registry_;
};

}  // namespace yanhai
