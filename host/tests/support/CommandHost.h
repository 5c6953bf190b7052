// The command side of the host assembled as the programs assemble it (channel/CommandHost.h).
#pragma once

#include "channel/CommandHost.h"

namespace yanhai::test {

using CommandHost = yanhai::CommandHost;

}  // namespace yanhai::test
