// The failure of a bridge command: an SQLite failure, or a path that is not open.
//
// text() is exactly the string the page's call is rejected with.
#pragma once

#include <string>
#include <variant>

#include "bridge/SqliteError.h"

namespace yanhai {

class BridgeError {
 public:
  struct NotOpened {
    std::string path;
    bool operator==(const NotOpened&) const = default;
  };

  BridgeError(SqliteError error) : kind_(std::move(error)) {}  // NOLINT: a failure is an error
  BridgeError(NotOpened not_opened) : kind_(std::move(not_opened)) {}  // NOLINT

  // "database {path} not opened", or the SQLite failure's text.
  std::string text() const;

  bool operator==(const BridgeError&) const = default;

 private:
  std::variant<SqliteError, NotOpened> kind_;
};

}  // namespace yanhai
