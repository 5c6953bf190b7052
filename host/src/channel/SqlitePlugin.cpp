#include "channel/SqlitePlugin.h"

#include <algorithm>
#include <chrono>
#include <map>
#include <thread>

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

SqlitePlugin::SqlitePlugin(DatabaseBridge& bridge, WorkerPool& pool)
    : bridge_(bridge), pool_(pool) {}

SqlitePlugin::~SqlitePlugin() { shutdown(); }

std::size_t SqlitePlugin::worker_count() {
  // Every bridge command holds the one registry lock for its whole run, so more workers than a
  // few would only wait.
  return std::clamp<std::size_t>(std::thread::hardware_concurrency(), 2, 4);
}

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

void SqlitePlugin::handle(std::string_view command, std::shared_ptr<Call> call) {
  auto job = decode(command, *call);
  if (!job) return;
  auto task = [this, call, job = std::move(job)] {
    if (stopped_) return;
    call->guard([&] {
      std::string reply = call->success_head();
      const auto failure = job(bridge_, reply);
      if (stopped_) return;
      if (failure) return call->reject(failure->text());
      call->resolve_written(std::move(reply));
    });
  };
  if (!pool_.submit(std::move(task))) call->reject("the host is shutting down");
}

PluginHandler SqlitePlugin::handler() {
  return [this](std::string_view command, std::shared_ptr<Call> call) {
    handle(command, std::move(call));
  };
}

void SqlitePlugin::wait_idle() { pool_.wait_idle(); }

void SqlitePlugin::shutdown() {
  if (stopped_.exchange(true)) return;
  // A command may take the lock and start a statement just after an interrupt, which SQLite then
  // would not see; so interrupt until the workers have nothing left to run.
  std::thread joiner([this] { pool_.stop(); });
  while (pool_.busy()) {
    bridge_.interrupt();
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  joiner.join();
}

}  // namespace yanhai
