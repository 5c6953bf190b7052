#include "channel/SqlitePlugin.h"

#include <map>

#include "channel/ArgumentReader.h"

namespace yanhai {
namespace {

using Job = SqlitePlugin::Job;
using Decoder = Job (*)(ArgumentReader& args);

// A job from a command that returns its result whole.
template <class Command>
Job whole(Command command) {
  return [command](DatabaseBridge& bridge, std::string& out) -> std::optional<BridgeError> {
    BridgeResult result = command(bridge);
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
       return whole([path](DatabaseBridge& bridge) { return bridge.open(*path); });
     }},
    {"close",
     [](ArgumentReader& args) -> Job {
       const auto* path = args.string("path");
       if (args.error()) return {};
       return whole([path](DatabaseBridge& bridge) { return bridge.close(*path); });
     }},
    {"execute",
     [](ArgumentReader& args) -> Job {
       const auto* path = args.string("path");
       const auto* sql = args.string("sql");
       if (args.error()) return {};
       return whole([path, sql](DatabaseBridge& bridge) { return bridge.execute(*path, *sql); });
     }},
    {"execute2",
     [](ArgumentReader& args) -> Job {
       const auto* path = args.string("path");
       const auto* sql = args.string("sql");
       const auto* values = args.array("values");
       if (args.error()) return {};
       return whole([=](DatabaseBridge& bridge) { return bridge.execute2(*path, *sql, *values); });
     }},
    {"select",
     [](ArgumentReader& args) -> Job {
       const auto* path = args.string("path");
       const auto* sql = args.string("sql");
       const auto* values = args.array("values");
       if (args.error()) return {};
       // Rows go straight into the reply text.
       return [=](DatabaseBridge& bridge, std::string& out) {
         return bridge.select_into(out, *path, *sql, *values);
       };
     }},
};

}  // namespace

SqlitePlugin::Job SqlitePlugin::decode(std::string_view command, Call& call) {
  const auto it = kCommands.find(command);
  if (it == kCommands.end()) {
    call.reject("command " + std::string(command) + " not found");
    return {};
  }
  ArgumentReader args(call.message(), command);
  Job job = it->second(args);
  if (!job) call.reject(*args.error());
  return job;
}

}  // namespace yanhai
