// Routes the page's wire messages by command name to the tables it was given, and hands each
// reply to a sink the caller provides.
//
// A wire message is one JSON object {cmd, callback, error, ...args}; the reply is one JSON
// object text {"id":<reply id>,"ok":true|false,"payload":<json>}, id being `callback` on
// success and `error` on failure (null when the message had no usable identifiers).
//
//   CommandRouter router({.commands = host_commands(), .plugins = {{"sqlite", sqlite.handler()}}});
//   router.dispatch(R"({"cmd":"greet","callback":1,"error":2,"name":"x"})",
//                   [](std::string reply) { post_to_page(reply); });
//
// A name that starts with "plugin:" goes to a plugin ("plugin:sqlite|select": plugin "sqlite",
// command "select"); any other name to the command table. Every message gets exactly one sink
// call (a plugin may drop a reply while it shuts down); commands and refusals answer before
// dispatch returns, plugins may answer later from another thread.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "channel/Call.h"

namespace yanhai {

// A command that answers its call before it returns.
using HostCommand = std::function<void(Call& call)>;
// A plugin's entry: it answers `call`, now or later, for its `command`.
using PluginHandler = std::function<void(std::string_view command, std::shared_ptr<Call> call)>;

struct CommandTables {
  std::map<std::string, HostCommand, std::less<>> commands;
  std::map<std::string, PluginHandler, std::less<>> plugins;
};

class CommandRouter {
 public:
  explicit CommandRouter(CommandTables tables);
  CommandRouter(const CommandRouter&) = delete;
  CommandRouter& operator=(const CommandRouter&) = delete;

  // Routes one wire message. The one exception boundary of a command: every failure becomes an
  // error reply.
  void dispatch(std::string_view wire_message, ReplySink sink) const noexcept;

 private:
  void route(std::string_view name, const std::shared_ptr<Call>& call) const;

  CommandTables tables_;
};

}  // namespace yanhai
