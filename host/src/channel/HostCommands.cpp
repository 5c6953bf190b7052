/*
 * Holds the commands the host answers itself, as a table from name to function.
 */
#include "channel/HostCommands.h"

#include "channel/ArgumentReader.h"
#include "text/Utf8.h"

namespace yanhai {
namespace {

// greet(name): a one-sentence greeting that holds `name` verbatim.
void greet(Call& call) {
  ArgumentReader args(call.message(), "greet");
  const std::string* name = args.string("name");
  // A null `name` means the reader has recorded an error, so it can be dereferenced.
  if (name == nullptr) return call.reject(*args.error());
  std::string payload;
  append_json_string(payload, "Hello, " + *name + ", greetings from the host of 青简文典.");
  call.resolve(payload);
}

}  // namespace

const std::map<std::string, HostCommand, std::less<>>& host_commands() {
  // Built on the first call and kept, so the returned reference stays valid.
  static const std::map<std::string, HostCommand, std::less<>> table = {{"greet", greet}};
  return table;
}

}  // namespace yanhai
