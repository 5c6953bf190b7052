#include "channel/CommandRouter.h"

#include <algorithm>
#include <chrono>
#include <exception>
#include <thread>

#include "channel/HostCommands.h"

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

std::string without_exception_prefix(std::string_view what) {
  // nlohmann's texts start with "[json.exception.<kind>.<id>] ", which says nothing to a user.
  if (what.starts_with("[json.exception.")) {
    if (const auto end = what.find("] "); end != std::string_view::npos)
      what.remove_prefix(end + 2);
  }
  return std::string(what);
}

// Answers a message that has no usable reply identifiers. A throwing sink is the caller's fault
// and must not escape dispatch.
void send_unaddressed(const ReplySink& sink, std::string_view text) {
  try {
    sink(Call::unaddressed_reply(text));
  } catch (...) {
  }
}

}  // namespace

CommandRouter::CommandRouter() : pool_(worker_count()) {}

CommandRouter::~CommandRouter() { shutdown(); }

void CommandRouter::dispatch(std::string_view wire_message, ReplySink sink) {
  // JSON text never holds a raw NUL, but the parser would take one for the end of the input and
  // silently drop whatever follows it.
  if (const auto nul = wire_message.find('\0'); nul != std::string_view::npos) {
    return send_unaddressed(sink, "invalid message: a NUL byte at offset " + std::to_string(nul));
  }
  nlohmann::json message;
  try {
    message = nlohmann::json::parse(wire_message);
  } catch (const nlohmann::json::exception& e) {  // syntax, and numbers out of range ("1e999")
    return send_unaddressed(sink, "invalid message: " + without_exception_prefix(e.what()));
  } catch (const std::exception& e) {
    return send_unaddressed(sink, "invalid message: " + without_exception_prefix(e.what()));
  }
  if (!message.is_object()) return send_unaddressed(sink, "invalid message: not a JSON object");
  const auto callback = message.find("callback");
  const auto error = message.find("error");
  if (callback == message.end() || error == message.end() || !is_reply_id(*callback) ||
      !is_reply_id(*error)) {
    return send_unaddressed(
        sink, "invalid message: `callback` and `error` must be integer reply identifiers");
  }

  std::shared_ptr<Call> call;
  try {
    auto callback_id = *callback;
    auto error_id = *error;
    const auto cmd = message.find("cmd");
    const bool has_name = cmd != message.end() && cmd->is_string();
    const std::string name = has_name ? cmd->get<std::string>() : std::string();
    call = std::make_shared<Call>(std::move(message), std::move(callback_id), std::move(error_id),
                                  std::move(sink));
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
    if (it == commands.end()) return call->reject("command " + std::string(name) + " not found");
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

  if (plugin != "sqlite") return call->reject("plugin " + plugin + " not found");
  if (auto job = SqlitePlugin::decode(command, *call)) run_on_pool(std::move(call), std::move(job));
}

void CommandRouter::run_on_pool(std::shared_ptr<Call> call, SqlitePlugin::Job job) {
  auto task = [this, call, job = std::move(job)] {
    if (stopped_) return;
    try {
      std::string reply = call->success_head();
      const auto failure = job(bridge_, reply);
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
  if (!pool_.submit(std::move(task))) call->reject("the host is shutting down");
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
