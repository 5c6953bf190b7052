// The process's open connections, keyed by the path text exactly as the page sent it.
//
// One lock guards the map and every use of a connection in it; a command holds it from the
// look-up of its path until its result is complete. Commands get the lock in the order they
// drew their tickets, so a quick command is never overtaken by later ones while it waits:
//
//   auto ticket = registry.draw_ticket();            // when the command arrives
//   auto locked = registry.lock(std::move(ticket));  // when it runs
//   if (OpenDatabase* db = locked.find(path)) { ... }  // still locked here
//
// "./dict.db" and "dict.db" are two keys with two connections.
#pragma once

#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>

#include "bridge/Connection.h"
#include "bridge/StatementCache.h"
#include "bridge/TicketLock.h"

namespace yanhai {

// A registered connection and the statements kept for it.
struct OpenDatabase {
  explicit OpenDatabase(Connection opened)
      : connection(std::move(opened)), statements(connection.get()) {}

  Connection connection;
  StatementCache statements;  // declared after the connection, so finalized before it closes
};

class ConnectionRegistry {
 public:
  // Access to the registry while its lock is held; the lock is released when this goes.
  class Locked {
   public:
    Locked(const Locked&) = delete;
    Locked& operator=(const Locked&) = delete;
    ~Locked();

    // The database under `path`, or nullptr.
    OpenDatabase* find(std::string_view path) const;
    // Puts `connection` under `path`; a connection already there is closed.
    void put(std::string path, Connection connection);
    // Removes and closes the connection under `path`; false when there was none.
    bool remove(std::string_view path);

   private:
    friend class ConnectionRegistry;
    Locked(ConnectionRegistry& registry, TicketLock::Ticket ticket);
    ConnectionRegistry& registry_;
  };

  ConnectionRegistry() = default;
  ConnectionRegistry(const ConnectionRegistry&) = delete;
  ConnectionRegistry& operator=(const ConnectionRegistry&) = delete;

  using Ticket = TicketLock::Ticket;

  // A place in the line for the lock, to be drawn when a command arrives.
  Ticket draw_ticket() { return command_lock_.draw(); }

  // Blocks until every earlier ticket has had the lock, then holds it. An empty ticket joins
  // the line now.
  Locked lock(Ticket ticket = {});

  // Asks every open connection to abandon the statement it runs (sqlite3_interrupt). Safe from
  // any thread while a command holds the lock.
  void interrupt_all();

 private:
  TicketLock command_lock_;
  // Guards the map's shape only, so that interrupt_all can reach the handles while a command
  // holds command_lock_. Always taken after command_lock_, never before.
  std::mutex map_mutex_;
  std::map<std::string, std::unique_ptr<OpenDatabase>, std::less<>> connections_;
};

}  // namespace yanhai
