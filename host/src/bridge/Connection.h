// An owned SQLite connection: closed (busy handler removed first) when it goes.
#pragma once

#include <memory>

struct sqlite3;

namespace yanhai {

struct CloseConnection {
  void operator()(sqlite3* db) const noexcept;
};

using Connection = std::unique_ptr<sqlite3, CloseConnection>;

}  // namespace yanhai
