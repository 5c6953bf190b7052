// The WebView2 shell's navigation lock: a navigation goes ahead only on the app's own origins,
// and a file: address, which is what the web view opens when a file is dropped on it, is never
// shown but reported as a dropped file.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "shell/common/AddressPolicy.h"

namespace yanhai {

enum class NavigationAction {
  allow,      // an address on the app's own origins
  refuse,     // anything else: the view stays where it is
  file_drop,  // a local file, which is what the web view opens when a file is dropped on it
};

struct NavigationDecision {
  NavigationAction action;
  std::string dropped_path;  // the file's path (Windows form) for file_drop; else empty
};

NavigationDecision decide_navigation(const AddressPolicy& policy, std::string_view address);

// The Windows path of a file: address ("file:///C:/a%20b/c.txt" gives "C:\a b\c.txt",
// "file://server/share/x" gives "\\server\share\x"); nothing when it is not a file: address.
std::optional<std::string> windows_path_of_file_address(std::string_view address);

}  // namespace yanhai
