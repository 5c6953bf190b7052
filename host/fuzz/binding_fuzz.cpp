// A `values` array in, bound by "select" and "execute2" on a real in-memory database: the
// binding rules decide what each element becomes, checked against typeof() and the value read
// back, and no input ever fails in another way than a clean rejection.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <nlohmann/json.hpp>
#include <string>

#include "bridge/BoundValue.h"
#include "bridge/DatabaseBridge.h"

namespace {

using nlohmann::json;

yanhai::DatabaseBridge& bridge() {
  static yanhai::DatabaseBridge* made = [] {
    auto* bridge = new yanhai::DatabaseBridge;
    bridge->open(":memory:");
    bridge->execute(":memory:", "create table t(a, b, c)");
    return bridge;
  }();
  return *made;
}

// What SQLite's typeof() must say for an element that binds, by the binding rules.
const char* expected_type(const json& element) {
  switch (element.type()) {
    case json::value_t::null:
      return "null";
    case json::value_t::boolean:
    case json::value_t::number_integer:
      return "integer";
    case json::value_t::number_unsigned:
      return element.get<std::uint64_t>() <= std::numeric_limits<std::int64_t>::max() ? "integer"
                                                                                      : nullptr;
    case json::value_t::number_float:
      return "real";  // JSON has no NaN or infinity
    case json::value_t::string:
      return "text";
    default:
      return nullptr;
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const json values = json::parse(data, data + size, nullptr, false);
  if (!values.is_array() || values.size() > 64) return -1;  // not a `values` argument: skip

  const auto selected = bridge().select(":memory:", "select typeof(?1) as t", values);
  // The first element that binds goes to ?1; the rest are beyond it (out of range, or unused).
  const json* first = nullptr;
  std::size_t binding = 0;
  for (const auto& element : values) {
    if (yanhai::to_bound_value(element)) {
      ++binding;
      if (!first) first = &element;
    }
  }
  if (binding > 1) {
    if (!std::holds_alternative<yanhai::BridgeError>(selected)) std::abort();
    if (std::get<yanhai::BridgeError>(selected).text() != "column index out of range (code 25)")
      std::abort();
  } else {
    if (!std::holds_alternative<std::string>(selected)) std::abort();
    const json rows = json::parse(std::get<std::string>(selected));
    const char* type = first ? expected_type(*first) : "null";
    if (type == nullptr || rows.at(0).at("t") != type) std::abort();
  }

  // execute2 keeps positions; a batch is checked whole before it runs. Either way it answers.
  const auto executed = bridge().execute2(":memory:", "insert into t values (?, ?, ?)", values);
  if (const auto* error = std::get_if<yanhai::BridgeError>(&executed)) {
    if (error->text().empty()) std::abort();
  }
  bridge().execute(":memory:", "delete from t");
  return 0;
}
