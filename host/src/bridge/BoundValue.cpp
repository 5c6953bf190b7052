/*
 * Maps one JSON element to the value SQLite binds, or to nothing, by its stored JSON type.
 */
#include "bridge/BoundValue.h"

#include <limits>
#include <nlohmann/json.hpp>

namespace yanhai {

std::optional<BoundValue> to_bound_value(const nlohmann::json& element) {
  using Type = nlohmann::json::value_t;
  switch (element.type()) {
    case Type::null:
      return Null{};
    case Type::number_integer:
      return element.get<std::int64_t>();
    case Type::number_unsigned: {
      const auto value = element.get<std::uint64_t>();
      // 9223372036854775807 still fits and is bound; one more would turn negative in the cast.
      if (value > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) {
        return std::nullopt;
      }
      return static_cast<std::int64_t>(value);
    }
    case Type::boolean:
      return std::int64_t{element.get<bool>() ? 1 : 0};
    case Type::number_float:
      return element.get<double>();
    case Type::string:
      // The reference avoids a temporary string, which would leave the view dangling on return.
      return std::string_view(element.get_ref<const std::string&>());
    default:
      return std::nullopt;
  }
}

}  // namespace yanhai
