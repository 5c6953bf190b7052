#include "channel/CommandRouter.h"

#include <optional>

#include "channel/WireScan.h"
#include "text/Utf8.h"

namespace yanhai {
namespace {

constexpr std::string_view kPluginPrefix = "plugin:";

bool is_reply_id(const nlohmann::json& value) {
  return value.is_number_integer();  // signed or unsigned, never a fraction
}

// Parses the wire message into `message`; says why it cannot be answered on its reply
// identifiers, if it cannot.
std::optional<std::string> read_message(std::string_view wire_message, nlohmann::json& message) {
  // JSON text never holds a raw NUL, but the parser would take one for the end of the input and
  // silently drop whatever follows it.
  if (const auto nul = wire_message.find('\0'); nul != std::string_view::npos) {
    return "a NUL byte at offset " + std::to_string(nul);
  }
  try {
    message = nlohmann::json::parse(wire_message);
  } catch (const nlohmann::json::exception& e) {  // syntax, and numbers out of range ("1e999")
    return Call::error_text(e);
  }
  if (!message.is_object()) return "not a JSON object";
  const auto callback = message.find("callback");
  const auto error = message.find("error");
  if (callback == message.end() || error == message.end() || !is_reply_id(*callback) ||
      !is_reply_id(*error)) {
    return "`callback` and `error` must be integer reply identifiers";
  }
  return std::nullopt;
}

struct PluginCommand {
  std::string plugin;
  std::string command;
};

// "plugin:sqlite|select" → {sqlite, select}: every "plugin:" is removed, the rest split at "|";
// nothing for a name that does not start with "plugin:".
std::optional<PluginCommand> plugin_command(std::string_view name) {
  if (!name.starts_with(kPluginPrefix)) return std::nullopt;
  std::string rest(name);
  for (auto at = rest.find(kPluginPrefix); at != std::string::npos; at = rest.find(kPluginPrefix)) {
    rest.erase(at, kPluginPrefix.size());
  }
  const auto bar = rest.find('|');
  PluginCommand parts{.plugin = rest.substr(0, bar), .command = {}};
  if (bar != std::string::npos)
    parts.command = rest.substr(bar + 1, rest.find('|', bar + 1) - bar - 1);
  return parts;
}

}  // namespace

CommandRouter::CommandRouter(CommandTables tables) : tables_(std::move(tables)) {}

void CommandRouter::dispatch(std::string_view wire_message, ReplySink sink) const noexcept {
  const auto call = std::make_shared<Call>(std::move(sink), wire_message.size());
  call->guard([&] {
    // Limits and the error identifier come first, before a tree is built; a message refused
    // from here on is answered under its `error` identifier when that could be read.
    const WireScan scan = WireScan::of(wire_message);
    call->address({}, nullptr, scan.error_id.value_or(nullptr));
    if (scan.refusal) return call->reject(*scan.refusal);
    nlohmann::json message;
    if (auto why = read_message(wire_message, message)) {
      return call->reject("invalid message: " + *why);
    }
    auto callback = message["callback"];
    auto error = message["error"];
    call->address(std::move(message), std::move(callback), std::move(error));
    const auto cmd = call->message().find("cmd");
    if (cmd == call->message().end() || !cmd->is_string()) {
      return call->reject("invalid message: `cmd` must be a string");
    }
    route(cmd->get_ref<const std::string&>(), call);
  });
}

void CommandRouter::route(std::string_view name, const std::shared_ptr<Call>& call) const {
  if (auto parts = plugin_command(name)) {
    const auto plugin = tables_.plugins.find(parts->plugin);
    if (plugin == tables_.plugins.end())
      return call->reject("plugin " + excerpt(parts->plugin) + " not found");
    return plugin->second(parts->command, call);
  }
  const auto command = tables_.commands.find(name);
  if (command == tables_.commands.end()) {
    return call->reject("command " + excerpt(name) + " not found");
  }
  command->second(*call);
}

}  // namespace yanhai
