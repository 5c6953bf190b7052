// The app-local origin the web view loads the page from (custom scheme "app").
#pragma once

#include <string_view>

namespace yanhai {

inline constexpr std::string_view kAppOrigin = "app://localhost";

}  // namespace yanhai
