#include "channel/SqlitePlugin.h"

#include <map>

#include "channel/ArgumentReader.h"
#include "text/Utf8.h"

namespace yanhai {
namespace {

using Job = SqlitePlugin::Job;
using Decoder = Job (*)(ArgumentReader& args);

// A job from a command that returns its result whole.
template <class Command>
Job whole(Command command) {
  return [command](DatabaseBridge& bridge, DatabaseBridge::Ticket ticket,
                   std::string& out) -> std::optional<BridgeError> {
    BridgeResult result = command(bridge, std::move(ticket));
    if (auto* error = std::get_if<BridgeError>(&result)) return std::move(*error);
    out.append(std::get<std::string>(result));
    return std::nullopt;
  };
}

// Each decoder reads every argument of its command first, so that the first refused one is the
// one reported.
const std::map<std::string_view, Decoder> kCommands = {
    {"open",
     [](ArgumentReader& args) -> Job {
       const auto* path = args.string("path");
       if (args.error()) return {};
       return whole([path](DatabaseBridge& bridge, DatabaseBridge::Ticket ticket) {
         return bridge.open(*path, std::move(ticket));
       });
     }},
    {"close",
     [](ArgumentReader& args) -> Job {
       const auto* path = args.string("path");
       if (args.error()) return {};
       return whole([path](DatabaseBridge& bridge, DatabaseBridge::Ticket ticket) {
         return bridge.close(*path, std::move(ticket));
       });
     }},
    {"execute",
     [](ArgumentReader& args) -> Job {
       const auto* path = args.string("path");
       const auto* sql = args.string("sql");
       if (args.error()) return {};
       return whole([path, sql](DatabaseBridge& bridge, DatabaseBridge::Ticket ticket) {
         return bridge.execute(*path, *sql, std::move(ticket));
       });
     }},
    {"execute2",
     [](ArgumentReader& args) -> Job {
       const auto* path = args.string("path");
       const auto* sql = args.string("sql");
       const auto* values = args.array("values");
       if (args.error()) return {};
       return whole([=](DatabaseBridge& bridge, DatabaseBridge::Ticket ticket) {
         return bridge.execute2(*path, *sql, *values, std::move(ticket));
       });
     }},
    {"select",
     [](ArgumentReader& args) -> Job {
       const auto* path = args.string("path");
       const auto* sql = args.string("sql");
       const auto* values = args.array("values");
       if (args.error()) return {};
       // Rows go straight into the reply text.
       return [=](DatabaseBridge& bridge, DatabaseBridge::Ticket ticket, std::string& out) {
         return bridge.select_into(out, *path, *sql, *values, std::move(ticket));
       };
     }},
};

}  // namespace

SqlitePlugin::Job SqlitePlugin::decode(std::string_view command, Call& call) {
  const auto it = kCommands.find(command);
  if (it == kCommands.end()) {
    call.reject("command " + excerpt(command) + " not found");
    return {};
  }
  ArgumentReader args(call.message(), command);
  Job job = it->second(args);
  if (!job) call.reject(*args.error());
  return job;
}

}  // namespace yanhai
