// The process's open connections, keyed by the path text exactly as the page sent it.
//
// One lock guards the map and every use of a connection in it; a command holds it from the
// look-up of its path until its result is complete:
//
//   auto locked = registry.lock();
//   if (sqlite3* db = locked.find(path)) { ... }   // still locked here
//
// "./dict.db" and "dict.db" are two keys with two connections.
#pragma once

#include <map>
#include <mutex>
#include <string>
#include <string_view>

#include "bridge/Connection.h"

namespace yanhai {

class ConnectionRegistry {
 public:
  // Access to the registry while its lock is held; the lock is released when this goes.
  class Locked {
   public:
    // The connection under `path`, or nullptr.
    sqlite3* find(std::string_view path) const;
    // Puts `connection` under `path`; a connection already there is closed.
    void put(std::string path, Connection connection);
    // Removes and closes the connection under `path`; false when there was none.
    bool remove(std::string_view path);

   private:
    friend class ConnectionRegistry;
    explicit Locked(ConnectionRegistry& registry);
    ConnectionRegistry& registry_;
    std::unique_lock<std::mutex> lock_;
  };

  ConnectionRegistry() = default;
  ConnectionRegistry(const ConnectionRegistry&) = delete;
  ConnectionRegistry& operator=(const ConnectionRegistry&) = delete;

  // Blocks until the registry lock is free, then holds it.
  Locked lock();

  // Asks every open connection to abandon the statement it runs (sqlite3_interrupt). Safe from
  // any thread while a command holds the lock.
  void interrupt_all();

 private:
  std::mutex command_mutex_;
  // Guards the map's shape only, so that interrupt_all can reach the handles while a command
  // holds command_mutex_. Always taken after command_mutex_, never before.
  std::mutex map_mutex_;
  std::map<std::string, Connection, std::less<>> connections_;
};

}  // namespace yanhai
