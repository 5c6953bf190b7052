// Which addresses the web view may show: only those on the app's own origins. Used for the
// navigation lock and to check who sends page-to-host messages.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace yanhai {

class AddressPolicy {
 public:
  // origins: scheme and authority without a trailing "/", e.g. "app://localhost".
  explicit AddressPolicy(std::vector<std::string> origins) : origins_(std::move(origins)) {}

  // True when the address is one of the origins or lies under one of them. Scheme and host are
  // compared without regard to case; "app://localhost.example/" is not under "app://localhost".
  bool allows(std::string_view address) const;

 private:
  std::vector<std::string> origins_;
};

}  // namespace yanhai
