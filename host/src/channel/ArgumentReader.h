// Decodes a command's named arguments from its wire message, and keeps the first failure as
// the text the call is rejected with:
//
//   ArgumentReader args(message, "greet");
//   const std::string* name = args.string("name");
//   if (auto error = args.error()) reject(*error);
//   // "invalid args `name` for command `greet`: expected a string, found an integer"
#pragma once

#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <string>
#include <string_view>

namespace yanhai {

class ArgumentReader {
 public:
  // `message` must outlive the reader and what it hands out.
  ArgumentReader(const nlohmann::json& message, std::string_view command);

  // The string argument `name`, or nullptr (and an error) when it is missing or not a string.
  const std::string* string(std::string_view name);

  // The array argument `name`, or nullptr (and an error) when it is missing or not an array.
  const nlohmann::json* array(std::string_view name);

  // The text of the first failure, if any.
  const std::optional<std::string>& error() const { return error_; }

 private:
  const nlohmann::json* find(std::string_view name, bool (*accepts)(const nlohmann::json&),
                             std::string_view expected);

  const nlohmann::json& message_;
  std::string command_;
  std::optional<std::string> error_;
};

}  // namespace yanhai
