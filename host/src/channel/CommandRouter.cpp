#include "channel/CommandRouter.h"

#include <algorithm>
#include <chrono>
#include <exception>
#include <thread>

#include "channel/HostCommands.h"
#include "channel/WireScan.h"
#include "text/Utf8.h"

namespace yanhai {
namespace {

constexpr std::string_view kPluginPrefix = "plugin:";

// Every bridge command holds the one registry lock for its whole run, so more workers than a
// few would only wait.
std::size_t worker_count() {
  return std::clamp<std::size_t>(std::thread::hardware_concurrency(), 2, 4);
}

bool is_reply_id(const nlohmann::json& value) {
  return value.is_number_integer();  // signed or unsigned, never a fraction
}

// nlohmann's texts start with "[json.exception.<kind>.<id>] ", which says nothing to a user, and
// quote the last token read, which may be the rest of a huge message: only an excerpt is kept.
std::string without_exception_prefix(std::string_view what) {
  if (what.starts_with("[json.exception.")) {
    if (const auto end = what.find("] "); end != std::string_view::npos)
      what.remove_prefix(end + 2);
  }
  return excerpt(what, 240);
}

// Answers a message that is refused before it becomes a call: under its `error` identifier when
// that could be read, else with a null id. A throwing sink is the caller's fault and must not
// escape dispatch.
void send_refusal(const ReplySink& sink, const WireScan& scan, std::string_view text) {
  try {
    sink(Call::error_reply(scan.error_id.value_or(nullptr), text));
  } catch (...) {
  }
}

}  // namespace

// What may wait for a worker: far more than the page ever has in flight (a query per keystroke),
// and no more memory than a few of the largest messages the channel accepts.
constexpr WorkerPool::Bounds kWaiting{.tasks = 1024, .cost = 64 * 1024 * 1024};

CommandRouter::CommandRouter() : pool_(worker_count(), kWaiting) {}

CommandRouter::~CommandRouter() { shutdown(); }

void CommandRouter::dispatch(std::string_view wire_message, ReplySink sink) {
  // Limits and the error identifier come first, before a tree is built.
  const WireScan scan = WireScan::of(wire_message);
  if (scan.refusal) return send_refusal(sink, scan, *scan.refusal);
  // JSON text never holds a raw NUL, but the parser would take one for the end of the input and
  // silently drop whatever follows it.
  if (const auto nul = wire_message.find('\0'); nul != std::string_view::npos) {
    return send_refusal(sink, scan, "invalid message: a NUL byte at offset " + std::to_string(nul));
  }
  nlohmann::json message;
  try {
    message = nlohmann::json::parse(wire_message);
  } catch (const std::exception& e) {  // syntax, and numbers out of range ("1e999")
    return send_refusal(sink, scan, "invalid message: " + without_exception_prefix(e.what()));
  }
  if (!message.is_object()) return send_refusal(sink, scan, "invalid message: not a JSON object");
  const auto callback = message.find("callback");
  const auto error = message.find("error");
  if (callback == message.end() || error == message.end() || !is_reply_id(*callback) ||
      !is_reply_id(*error)) {
    return send_refusal(
        sink, scan, "invalid message: `callback` and `error` must be integer reply identifiers");
  }

  std::shared_ptr<Call> call;
  try {
    auto callback_id = *callback;
    auto error_id = *error;
    const auto cmd = message.find("cmd");
    const bool has_name = cmd != message.end() && cmd->is_string();
    const std::string name = has_name ? cmd->get<std::string>() : std::string();
    call = std::make_shared<Call>(std::move(message), std::move(callback_id), std::move(error_id),
                                  std::move(sink), wire_message.size());
    if (!has_name) return call->reject("invalid message: `cmd` must be a string");
    route(name, call);
  } catch (const std::exception& e) {
    if (call) call->reject("internal error: " + without_exception_prefix(e.what()));
  } catch (...) {
    if (call) call->reject("internal error");
  }
}

void CommandRouter::route(std::string_view name, std::shared_ptr<Call> call) {
  if (!name.starts_with(kPluginPrefix)) {
    const auto& commands = host_commands();
    const auto it = commands.find(name);
    if (it == commands.end()) return call->reject("command " + excerpt(name) + " not found");
    return it->second(*call);
  }

  std::string rest(name);
  for (auto at = rest.find(kPluginPrefix); at != std::string::npos; at = rest.find(kPluginPrefix)) {
    rest.erase(at, kPluginPrefix.size());
  }
  const auto bar = rest.find('|');
  const std::string plugin = rest.substr(0, bar);
  std::string command;
  if (bar != std::string::npos) command = rest.substr(bar + 1, rest.find('|', bar + 1) - bar - 1);

  if (plugin != "sqlite") return call->reject("plugin " + excerpt(plugin) + " not found");
  if (auto job = SqlitePlugin::decode(command, *call)) run_on_pool(std::move(call), std::move(job));
}

void CommandRouter::run_on_pool(std::shared_ptr<Call> call, SqlitePlugin::Job job) {
  // The ticket is drawn and the task queued in one step, so that the registry's line has the
  // order of the pool's queue: the earliest ticket is always running or first in the queue.
  std::lock_guard arrival(arrival_mutex_);
  auto ticket = std::make_shared<DatabaseBridge::Ticket>(bridge_.draw_ticket());
  auto task = [this, call, job = std::move(job), ticket] {
    if (stopped_) return;
    try {
      std::string reply = call->success_head();
      const auto failure = job(bridge_, std::move(*ticket), reply);
      if (stopped_) return;
      if (failure) {
        call->reject(failure->text());
      } else {
        call->resolve_written(std::move(reply));
      }
    } catch (const std::exception& e) {
      if (!stopped_) call->reject("internal error: " + std::string(e.what()));
    } catch (...) {
      if (!stopped_) call->reject("internal error");
    }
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

void CommandRouter::wait_idle() { pool_.wait_idle(); }

void CommandRouter::shutdown() {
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
