#include "channel/CommandRouter.h"

#include <optional>
#include <variant>

namespace yanhai {
namespace {

constexpr std::string_view kPluginPrefix = "plugin:";

struct Envelope {
  nlohmann::json message;
  nlohmann::json callback;
  nlohmann::json error;
};

bool is_reply_id(const nlohmann::json& value) {
  return value.is_number_integer();  // signed or unsigned, never a fraction
}

// The message and its reply identifiers, or why the message cannot be answered on them.
std::variant<Envelope, std::string> open_envelope(std::string_view wire_message) {
  // JSON text never holds a raw NUL, but the parser would take one for the end of the input and
  // silently drop whatever follows it.
  if (const auto nul = wire_message.find('\0'); nul != std::string_view::npos) {
    return "invalid message: a NUL byte at offset " + std::to_string(nul);
  }
  Envelope envelope;
  try {
    envelope.message = nlohmann::json::parse(wire_message);
  } catch (const std::exception& e) {  // syntax, and numbers out of range ("1e999")
    return "invalid message: " + Call::error_text(e);
  }
  const nlohmann::json& message = envelope.message;
  if (!message.is_object()) return std::string("invalid message: not a JSON object");
  const auto callback = message.find("callback");
  const auto error = message.find("error");
  if (callback == message.end() || error == message.end() || !is_reply_id(*callback) ||
      !is_reply_id(*error)) {
    return std::string("invalid message: `callback` and `error` must be integer reply identifiers");
  }
  envelope.callback = *callback;
  envelope.error = *error;
  return envelope;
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
  auto opened = open_envelope(wire_message);
  if (const auto* why = std::get_if<std::string>(&opened)) {
    return Call(nlohmann::json(), nullptr, nullptr, std::move(sink)).reject(*why);
  }
  auto& envelope = std::get<Envelope>(opened);
  auto call = std::make_shared<Call>(std::move(envelope.message), std::move(envelope.callback),
                                     std::move(envelope.error), std::move(sink));
  call->guard([&] {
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
      return call->reject("plugin " + parts->plugin + " not found");
    return plugin->second(parts->command, call);
  }
  const auto command = tables_.commands.find(name);
  if (command == tables_.commands.end()) {
    return call->reject("command " + std::string(name) + " not found");
  }
  command->second(*call);
}

}  // namespace yanhai
