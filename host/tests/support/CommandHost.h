// The command side of the host assembled as the programs assemble it: the bridge as the plugin
// "sqlite" on its worker pool, and the host's command table.
#pragma once

#include <string_view>

#include "bridge/DatabaseBridge.h"
#include "channel/CommandRouter.h"
#include "channel/HostCommands.h"
#include "channel/SqlitePlugin.h"
#include "channel/WorkerPool.h"

namespace yanhai::test {

struct CommandHost {
  void dispatch(std::string_view wire, ReplySink sink) { router.dispatch(wire, std::move(sink)); }
  void wait_idle() { sqlite.wait_idle(); }
  void shutdown() { sqlite.shutdown(); }

  DatabaseBridge bridge;
  WorkerPool pool{SqlitePlugin::worker_count(), SqlitePlugin::kWaiting};
  SqlitePlugin sqlite{bridge, pool};
  CommandRouter router{{.commands = host_commands(), .plugins = {{"sqlite", sqlite.handler()}}}};
};

}  // namespace yanhai::test
