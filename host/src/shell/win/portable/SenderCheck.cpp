#include "shell/win/portable/SenderCheck.h"

#include "channel/Call.h"
#include "channel/WireScan.h"

namespace yanhai {

std::optional<std::string> refuse_sender(const AddressPolicy& policy, std::string_view sender,
                                         std::string_view wire_message) {
  if (policy.allows(sender)) return std::nullopt;
  // The id is read without building the message's tree: the refused message is outside input.
  return Call::error_reply(WireScan::of(wire_message).error_id.value_or(nullptr),
                           "commands are accepted only from the app's own pages");
}

}  // namespace yanhai
