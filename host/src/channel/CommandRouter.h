// Routes the page's wire messages to the host's commands and the database bridge, and hands
// each reply to a sink the caller provides.
//
// A wire message is one JSON object {cmd, callback, error, ...args}; the reply is one JSON
// object text {"id":<reply id>,"ok":true|false,"payload":<json>}, id being `callback` on
// success and `error` on failure (null when the message had no usable identifiers).
//
//   CommandRouter router;
//   router.dispatch(R"({"cmd":"greet","callback":1,"error":2,"name":"x"})",
//                   [](std::string reply) { post_to_page(reply); });
//
// Host commands (`greet`) and every refusal answer on the caller's thread before dispatch
// returns; bridge commands ("plugin:sqlite|...") answer later from a worker thread. Every
// message gets exactly one sink call, unless shutdown() drops it.
#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>

#include "bridge/DatabaseBridge.h"
#include "channel/Call.h"
#include "channel/SqlitePlugin.h"
#include "channel/WorkerPool.h"

namespace yanhai {

class CommandRouter {
 public:
  CommandRouter();
  CommandRouter(const CommandRouter&) = delete;
  CommandRouter& operator=(const CommandRouter&) = delete;
  ~CommandRouter();

  // Routes one wire message. Never throws; every failure becomes an error reply.
  void dispatch(std::string_view wire_message, ReplySink sink);

  // Blocks until every running command has replied.
  void wait_idle();

  // Interrupts running database work, drops replies not yet sent and joins the workers.
  // Messages dispatched afterwards are refused. Never call it from a reply sink: it waits for
  // the worker that runs the sink.
  void shutdown();

 private:
  void route(std::string_view name, std::shared_ptr<Call> call);
  void run_on_pool(std::shared_ptr<Call> call, SqlitePlugin::Job job);

  std::atomic<bool> stopped_{false};
  std::mutex arrival_mutex_;  // orders bridge commands: ticket and queue place together
  DatabaseBridge bridge_;
  WorkerPool pool_;  // after bridge_: the workers are joined before the bridge goes
};

}  // namespace yanhai
