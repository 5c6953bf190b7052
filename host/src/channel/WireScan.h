// A first pass over a wire message, before any document tree is built: it checks the message
// against the channel's limits and reads the top-level `error` identifier by looking at the
// tokens only, so that a message that later fails to parse (a lone surrogate, invalid UTF-8, a
// number out of range) can still be answered under its own identifier.
//
//   const WireScan scan = WireScan::of(R"({"cmd":"x","callback":1,"error":2,"v":"\ud800"})");
//   scan.error_id   // 2
//   scan.refusal    // nothing: within the limits
//
// The pass allocates nothing that grows with the message.
#pragma once

#include <cstddef>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>

namespace yanhai {

// Limits far above any call the page makes (a handful of short strings in `values`), but low
// enough that one message can never cost more than some tens of megabytes as a tree.
struct WireLimits {
  static constexpr std::size_t kMaxBytes = 8 * 1024 * 1024;
  static constexpr std::size_t kMaxDepth = 64;
  static constexpr std::size_t kMaxElements = 1024 * 1024;  // values and member names
};

struct WireScan {
  // The top-level `error` member when it is an integer (the last one, as the parser keeps).
  std::optional<nlohmann::json> error_id;
  // Why the message is refused before it is parsed; nothing when it is within the limits.
  std::optional<std::string> refusal;

  static WireScan of(std::string_view text);
};

}  // namespace yanhai
