// The host's command side, assembled once for every program (the window on each platform,
// yanhai-cli, the tests and the fuzzer): the bridge as the plugin "sqlite" on its worker pool,
// and the host's command table, behind one router.
//
//   CommandHost host;
//   host.router.dispatch(wire, sink);
//   ...
//   host.shutdown();  // the window is gone: database work still running stops
#pragma once

#include <string_view>

#include "bridge/DatabaseBridge.h"
#include "channel/CommandRouter.h"
#include "channel/HostCommands.h"
#include "channel/SqlitePlugin.h"
#include "channel/WorkerPool.h"

namespace yanhai {

struct CommandHost {
  void dispatch(std::string_view wire, ReplySink sink) const {
    router.dispatch(wire, std::move(sink));
  }
  void wait_idle() { sqlite.wait_idle(); }
  void shutdown() { sqlite.shutdown(); }

  // In this order: each part uses those above it, and goes after them.
  DatabaseBridge bridge;
  WorkerPool pool{SqlitePlugin::worker_count(), SqlitePlugin::kWaiting};
  SqlitePlugin sqlite{bridge, pool};
  const CommandRouter router{
      {.commands = host_commands(), .plugins = {{"sqlite", sqlite.handler()}}}};
};

}  // namespace yanhai
