#include "shell/win/portable/DropScript.h"

#include <nlohmann/json.hpp>

#include "text/Utf8.h"

namespace yanhai {

std::string file_drop_script(const std::vector<std::string>& paths) {
  nlohmann::json list = nlohmann::json::array();
  for (const std::string& path : paths) list.push_back(to_valid_utf8(path));
  // The list goes in as a JSON string literal, so no path can break out of it.
  return "window.dispatchEvent(new CustomEvent('file-drop', { detail: { paths: JSON.parse(" +
         nlohmann::json(list.dump()).dump() + ") } }));";
}

}  // namespace yanhai
