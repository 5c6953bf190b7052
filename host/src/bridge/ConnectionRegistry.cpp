/*
 * Guards the open connections with two locks. A Locked object holds the command lock for its whole
 * life, while map_mutex_ is taken briefly where the map changes or interrupt_all walks it.
 */
#include "bridge/ConnectionRegistry.h"

#include <sqlite3.h>

namespace yanhai {

ConnectionRegistry::Locked::Locked(ConnectionRegistry& registry, TicketLock::Ticket ticket)
    : registry_(registry) {
  registry_.command_lock_.acquire(std::move(ticket));
}

ConnectionRegistry::Locked::~Locked() { registry_.command_lock_.release(); }

OpenDatabase* ConnectionRegistry::Locked::find(std::string_view path) const {
  // Needs no map_mutex_: the map changes only in put and remove, which run under the command lock
  // held here.
  const auto it = registry_.connections_.find(path);
  return it == registry_.connections_.end() ? nullptr : it->second.get();
}

void ConnectionRegistry::Locked::put(std::string path, Connection connection) {
  auto opened = std::make_unique<OpenDatabase>(std::move(connection));
  std::unique_ptr<OpenDatabase> replaced;
  {
    std::lock_guard shape(registry_.map_mutex_);
    auto& slot = registry_.connections_[std::move(path)];
    // Empty when the path is new, so nothing is closed then.
    replaced = std::move(slot);
    slot = std::move(opened);
  }
  // `replaced` closes here, outside map_mutex_ but still under the command lock.
}

bool ConnectionRegistry::Locked::remove(std::string_view path) {
  std::unique_ptr<OpenDatabase> removed;
  {
    std::lock_guard shape(registry_.map_mutex_);
    const auto it = registry_.connections_.find(path);
    if (it == registry_.connections_.end()) return false;
    removed = std::move(it->second);
    registry_.connections_.erase(it);
  }
  return true;
}

ConnectionRegistry::Locked ConnectionRegistry::lock(Ticket ticket) {
  return Locked(*this, std::move(ticket));
}

void ConnectionRegistry::interrupt_all() {
  // Held through the loop so that no handle closes meanwhile: put and remove take a database out
  // under this mutex before destroying it.
  std::lock_guard shape(map_mutex_);
  for (const auto& [path, database] : connections_) sqlite3_interrupt(database->connection.get());
}

}  // namespace yanhai
