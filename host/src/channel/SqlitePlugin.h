// The database bridge as the channel's plugin "sqlite": its command table, the decoding of each
// command's arguments, and the run of each decoded command on the worker pool.
//
//   DatabaseBridge bridge;
//   WorkerPool pool(SqlitePlugin::worker_count(), SqlitePlugin::kWaiting);
//   SqlitePlugin sqlite(bridge, pool);
//   CommandRouter router({.commands = host_commands(), .plugins = {{"sqlite", sqlite.handler()}}});
//
// Refusals answer at once on the caller's thread; commands answer from a worker thread.
#pragma once

#include <atomic>
#include <cstddef>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include "bridge/DatabaseBridge.h"
#include "channel/Call.h"
#include "channel/CommandRouter.h"
#include "channel/WorkerPool.h"

namespace yanhai {

class SqlitePlugin {
 public:
  // A decoded command, ready to run on a worker thread with its place in the registry's line:
  // it appends its result's JSON text to `out` or returns its failure. It refers into the
  // call's message.
  using Job = std::function<std::optional<BridgeError>(
      DatabaseBridge& bridge, DatabaseBridge::Ticket ticket, std::string& out)>;

  // The bridge and the pool must outlive the plugin.
  SqlitePlugin(DatabaseBridge& bridge, WorkerPool& pool);
  SqlitePlugin(const SqlitePlugin&) = delete;
  SqlitePlugin& operator=(const SqlitePlugin&) = delete;
  ~SqlitePlugin();

  // How many workers the pool needs.
  static std::size_t worker_count();

  // What may wait for a worker: far more than the page ever has in flight (a query per
  // keystroke), and no more memory than a few of the largest messages the channel accepts.
  static constexpr WorkerPool::Bounds kWaiting{.tasks = 1024, .cost = 64 * 1024 * 1024};

  // Decodes `command` with the arguments of `call`. An unknown command or refused arguments
  // answer `call` and give an empty job.
  static Job decode(std::string_view command, Call& call);

  // Decodes `command` and runs it on the pool; refusals answer at once.
  void handle(std::string_view command, std::shared_ptr<Call> call);

  // handle() as the router's plugin entry.
  PluginHandler handler();

  // Blocks until every running command has replied.
  void wait_idle();

  // Interrupts running database work, drops replies not yet sent and joins the workers.
  // Commands handled afterwards are refused. Never call it from a reply sink: it waits for the
  // worker that runs the sink.
  void shutdown();

 private:
  DatabaseBridge& bridge_;
  WorkerPool& pool_;
  std::atomic<bool> stopped_{false};
  std::mutex arrival_mutex_;  // orders commands: registry ticket and queue place together
};

}  // namespace yanhai
