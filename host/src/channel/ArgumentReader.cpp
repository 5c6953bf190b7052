/*
 * Looks up a command's arguments by name and checks their JSON type. The typed getters share one
 * lookup, which returns a pointer into the message or records why it cannot. A caller may
 * therefore read several arguments first and check for an error once.
 */
#include "channel/ArgumentReader.h"

#include <nlohmann/json.hpp>

namespace yanhai {
namespace {

std::string_view describe(const nlohmann::json& value) {
  using Type = nlohmann::json::value_t;
  switch (value.type()) {
    case Type::null:
      return "null";
    case Type::boolean:
      return "a boolean";
    case Type::number_integer:
    case Type::number_unsigned:
      return "an integer";
    case Type::number_float:
      return "a floating-point number";
    case Type::string:
      return "a string";
    case Type::array:
      return "an array";
    case Type::object:
      return "an object";
    default:
      return "an unsupported value";
  }
}

}  // namespace

ArgumentReader::ArgumentReader(const nlohmann::json& message, std::string_view command)
    : message_(message), command_(command) {}

const std::string* ArgumentReader::string(std::string_view name) {
  const auto* value = find(
      name, [](const nlohmann::json& v) { return v.is_string(); }, "a string");
  return value != nullptr ? &value->get_ref<const std::string&>() : nullptr;
}

const nlohmann::json* ArgumentReader::array(std::string_view name) {
  return find(
      name, [](const nlohmann::json& v) { return v.is_array(); }, "an array");
}

// `accepts` decides and `expected` merely words the refusal, so the two must agree. A present null
// is a type mismatch, not a missing argument.
const nlohmann::json* ArgumentReader::find(std::string_view name,
                                           bool (*accepts)(const nlohmann::json&),
                                           std::string_view expected) {
  std::string problem;
  const auto it = message_.find(name);
  if (it == message_.end()) {
    problem = "missing required argument";
  } else if (!accepts(*it)) {
    problem = "expected " + std::string(expected) + ", found " + std::string(describe(*it));
  } else {
    return &*it;
  }
  // Later failures still return nullptr but leave the first text in place.
  if (!error_) {
    error_ = "invalid args `" + std::string(name) + "` for command `" + command_ + "`: " + problem;
  }
  return nullptr;
}

}  // namespace yanhai
