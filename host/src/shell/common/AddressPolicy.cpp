/*
 * Matches an address against each stored origin as a case-insensitive prefix, then lets the
 * character after that prefix decide.
 */
#include "shell/common/AddressPolicy.h"

#include <algorithm>
#include <cctype>

namespace yanhai {

bool AddressPolicy::allows(std::string_view address) const {
  auto same_char = [](char a, char b) {
    return std::tolower(static_cast<unsigned char>(a)) ==
           std::tolower(static_cast<unsigned char>(b));
  };
  for (const std::string& origin : origins_) {
    // The length test comes first because std::equal reads as many characters from the address as
    // the origin has.
    if (address.size() < origin.size() ||
        !std::equal(origin.begin(), origin.end(), address.begin(), same_char)) {
      continue;
    }
    // The origin must end where the authority ends, or "app://localhost.evil" would pass.
    if (address.size() == origin.size()) return true;
    char next = address[origin.size()];
    if (next == '/' || next == '?' || next == '#') return true;
  }
  return false;
}

}  // namespace yanhai
