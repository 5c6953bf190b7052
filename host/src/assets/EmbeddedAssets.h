// The page build (dist/) compiled into the executable.
#pragma once

#include "assets/AssetSet.h"

namespace yanhai {

// The embedded page files; "/index.html" is always among them.
const AssetSet& embedded_page_assets();

}  // namespace yanhai
