#include "bridge/BridgeError.h"

namespace yanhai {

std::string BridgeError::text() const {
  if (const auto* not_opened = std::get_if<NotOpened>(&kind_)) {
    return "database " + not_opened->path + " not opened";
  }
  return std::get<SqliteError>(kind_).text();
}

}  // namespace yanhai
