// The host's own command table. Its commands run synchronously on the thread that received
// the message and answer before they return.
#pragma once

#include "channel/CommandRouter.h"

namespace yanhai {

// Command name to handler: `greet` only.
const std::map<std::string, HostCommand, std::less<>>& host_commands();

}  // namespace yanhai
