#include "bridge/BridgeError.h"

#include "text/Utf8.h"

namespace yanhai {

std::string BridgeError::text() const {
  if (const auto* not_opened = std::get_if<NotOpened>(&kind_)) {
    // Every real path fits whole; only a hostile one is cut.
    return "database " + excerpt(not_opened->path, 4096) + " not opened";
  }
  return std::get<SqliteError>(kind_).text();
}

}  // namespace yanhai
