// What one element of a `values` argument becomes when it is bound to a statement parameter.
//
//   to_bound_value(json(true))  -> std::int64_t{1}
//   to_bound_value(json("12"))  -> std::string_view{"12"}    (text stays text)
//   to_bound_value(json::array()) -> std::nullopt         (binds nothing)
#pragma once

#include <cstdint>
#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <string_view>
#include <variant>

namespace yanhai {

struct Null {
  bool operator==(const Null&) const = default;
};

// A string is viewed in place: the element must outlive the binding (SQLite copies it).
using BoundValue = std::variant<Null, std::int64_t, double, std::string_view>;

// The binding rules: null, a signed 64-bit integer, a boolean as 1 or 0, a floating-point
// number, a string; an unsigned integer above the signed range, an array or an object binds
// nothing.
std::optional<BoundValue> to_bound_value(const nlohmann::json& element);

}  // namespace yanhai
