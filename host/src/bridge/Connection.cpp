#include "bridge/Connection.h"

#include <sqlite3.h>

namespace yanhai {

void CloseConnection::operator()(sqlite3* db) const noexcept {
  // Both results are ignored: there is nobody left to tell, and the statements kept for the
  // connection are finalized before it closes (OpenDatabase), so sqlite3_close has nothing to
  // refuse.
  sqlite3_busy_handler(db, nullptr, nullptr);
  sqlite3_close(db);
}

}  // namespace yanhai
