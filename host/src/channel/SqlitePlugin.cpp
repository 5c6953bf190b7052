#include "channel/SqlitePlugin.h"

#include <algorithm>
#include <chrono>
#include <map>
#include <thread>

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
    call.reject("command " + excerpt(command) + " not found");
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
  // The ticket is drawn and the task queued in one step, so that the registry's line has the
  // order of the pool's queue: the earliest ticket is always running or first in the queue.
  std::lock_guard arrival(arrival_mutex_);
  auto ticket = std::make_shared<DatabaseBridge::Ticket>(bridge_.draw_ticket());
  auto task = [this, call, job = std::move(job), ticket] {
    if (stopped_) return;
    call->guard([&] {
      std::string reply = call->success_head();
      const auto failure = job(bridge_, std::move(*ticket), reply);
      if (stopped_) return;
      if (failure) return call->reject(failure->text());
      call->resolve_written(std::move(reply));
    });
  };
  switch (pool_.submit(std::move(task), call->wire_size())) {
    case WorkerPool::Submitted::accepted:
      break;
    case WorkerPool::Submitted::full:
      call->reject("the host is busy: " + std::to_string(kWaiting.tasks) + " commands or " +
                   std::to_string(kWaiting.cost >> 20) +
                   " MiB of messages are already waiting; try again once they have answered");
      break;
    case WorkerPool::Submitted::stopping:
      call->reject("the host is shutting down");
      break;
  }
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
