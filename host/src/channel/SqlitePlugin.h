// The database bridge as the channel's plugin "sqlite": its command table and the decoding of
// each command's arguments.
//
//   auto job = plugin.decode("select", call);   // refusals are answered on `call` at once
//   if (job) pool.submit([&] { ... job(bridge, std::move(ticket), out) ... });
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "bridge/DatabaseBridge.h"
#include "channel/Call.h"

namespace yanhai {

class SqlitePlugin {
 public:
  // A decoded command, ready to run on a worker thread with its place in the registry's line:
  // it appends its result's JSON text to `out` or returns its failure. It refers into the
  // call's message.
  using Job = std::function<std::optional<BridgeError>(
      DatabaseBridge& bridge, DatabaseBridge::Ticket ticket, std::string& out)>;

  // Decodes `command` with the arguments of `call`. An unknown command or refused arguments
  // answer `call` and give an empty job.
  static Job decode(std::string_view command, Call& call);
};

}  // namespace yanhai
