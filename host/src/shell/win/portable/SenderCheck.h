// Who may send commands to the WebView2 shell: only pages on the app's own origins.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "shell/common/AddressPolicy.h"

namespace yanhai {

// The reply to a wire message sent from a page outside the app's origins, or nothing when the
// sender may send commands. The reply has the router's form, under the message's error
// identifier when it can be read (so the refused call is rejected), else under a null id.
std::optional<std::string> refuse_sender(const AddressPolicy& policy, std::string_view sender,
                                         std::string_view wire_message);

}  // namespace yanhai
