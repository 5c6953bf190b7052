// bridge_bench: the cost of a "select" through the whole host path (wire message text in, reply
// text out: parsing, routing, the worker pool, the registry lock, binding, stepping, writing the
// bridge rows) against a bare sqlite3_step loop reading the same rows, on dictionary-like rows
// (a character and a JSON document of about 1 KB).
//
//   build/bin/bridge_bench [ROWS...]     default: 1 100 10000
#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <string>
#include <vector>

#include "channel/CommandRouter.h"
#include "channel/HostCommands.h"
#include "channel/SqlitePlugin.h"
#include "channel/WorkerPool.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kTableRows = 10000;

// A document shaped like the dictionary's: Chinese text, quotes to escape, about 1 KB.
std::string document(int n) {
  std::string json =
      R"({"blocks":[{"header":{"character":"字","pronunciation":"zì","radical":"子",)"
      R"("strokes":6},"content":[[)";
  for (int sense = 0; json.size() < 1000; ++sense) {
    if (sense != 0) json += ',';
    json += R"({"type":"名","explain":"文字。第)" + std::to_string(n) +
            R"(条，引申为\"字\"义。",)"
            R"("examples":["《说文》：字，乳也。","《易·屯》：女子贞不字。"]})";
  }
  return json + "]]}]}";
}

void check(int result, sqlite3* db, const char* what) {
  if (result != SQLITE_OK && result != SQLITE_DONE && result != SQLITE_ROW) {
    std::fprintf(stderr, "bridge_bench: %s: %s\n", what, sqlite3_errmsg(db));
    std::exit(1);
  }
}

void make_database(const std::string& path) {
  sqlite3* db = nullptr;
  check(sqlite3_open(path.c_str(), &db), db, "open");
  check(sqlite3_exec(db, "create table Dictionary(character text, json text); begin", nullptr,
                     nullptr, nullptr),
        db, "create");
  sqlite3_stmt* insert = nullptr;
  check(sqlite3_prepare_v2(db, "insert into Dictionary values (?, ?)", -1, &insert, nullptr), db,
        "prepare");
  for (int n = 0; n < kTableRows; ++n) {
    const std::string character = "字" + std::to_string(n);
    const std::string json = document(n);
    sqlite3_bind_text(insert, 1, character.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(insert, 2, json.c_str(), -1, SQLITE_TRANSIENT);
    check(sqlite3_step(insert), db, "insert");
    sqlite3_reset(insert);
  }
  sqlite3_finalize(insert);
  check(sqlite3_exec(db, "commit", nullptr, nullptr, nullptr), db, "commit");
  sqlite3_close(db);
}

constexpr const char* kSql = "select character, json from Dictionary limit ?";

// Binds, steps to the end reading every column's text and length; the number of bytes read.
std::size_t read_rows(sqlite3_stmt* statement, int rows) {
  sqlite3_bind_int(statement, 1, rows);
  std::size_t bytes = 0;
  while (sqlite3_step(statement) == SQLITE_ROW) {
    for (int column = 0; column < 2; ++column) {
      const unsigned char* text = sqlite3_column_text(statement, column);
      bytes +=
          static_cast<std::size_t>(sqlite3_column_bytes(statement, column)) + (text != nullptr);
    }
  }
  if (bytes == 0) std::exit(1);  // keeps the reads
  return bytes;
}

// Prepare, bind, step to the end reading every column's text and length, finalize: what the
// bridge must do at the least.
__attribute__((noinline)) double bare_loop(sqlite3* db, int rows) {
  const auto start = Clock::now();
  sqlite3_stmt* statement = nullptr;
  check(sqlite3_prepare_v2(db, kSql, -1, &statement, nullptr), db, "prepare");
  read_rows(statement, rows);
  sqlite3_finalize(statement);
  return std::chrono::duration<double>(Clock::now() - start).count();
}

// The same with a statement prepared once and reset after each use, as the bridge keeps its
// statements: the row work alone.
__attribute__((noinline)) double kept_loop(sqlite3_stmt* kept, int rows) {
  const auto start = Clock::now();
  read_rows(kept, rows);
  sqlite3_reset(kept);
  return std::chrono::duration<double>(Clock::now() - start).count();
}

// One wire message through the router until its reply text has arrived.
double whole_path(const yanhai::CommandRouter& router, const std::string& wire,
                  std::size_t& reply_size) {
  std::mutex mutex;
  std::condition_variable done;
  std::string reply;
  const auto start = Clock::now();
  router.dispatch(wire, [&](std::string text) {
    std::lock_guard lock(mutex);
    reply = std::move(text);
    done.notify_one();
  });
  std::unique_lock lock(mutex);
  done.wait(lock, [&] { return !reply.empty(); });
  const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
  if (reply.find("\"ok\":true") == std::string::npos) {
    std::fprintf(stderr, "bridge_bench: %s\n", reply.substr(0, 200).c_str());
    std::exit(1);
  }
  reply_size = reply.size();
  return seconds;
}

double median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

double fastest(const std::vector<double>& values) {
  return *std::min_element(values.begin(), values.end());
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<int> sizes;
  for (int i = 1; i < argc; ++i) sizes.push_back(std::atoi(argv[i]));
  if (sizes.empty()) sizes = {1, 100, 10000};

  const auto dir =
      std::filesystem::temp_directory_path() / ("yanhai-bench-" + std::to_string(getpid()));
  std::filesystem::create_directories(dir);
  const std::string path = (dir / "dict.db").string();
  make_database(path);

  sqlite3* db = nullptr;
  check(sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr), db, "open");
  yanhai::DatabaseBridge bridge;
  yanhai::WorkerPool pool(yanhai::SqlitePlugin::worker_count(), yanhai::SqlitePlugin::kWaiting);
  yanhai::SqlitePlugin sqlite(bridge, pool);
  const yanhai::CommandRouter router(
      {.commands = yanhai::host_commands(), .plugins = {{"sqlite", sqlite.handler()}}});
  std::size_t reply_size = 0;
  whole_path(router,
             R"({"cmd":"plugin:sqlite|open","callback":1,"error":2,"path":")" + path + "\"}",
             reply_size);

  std::printf(
      "select of dictionary-like rows (character + ~1 KB json), repeated runs;\n"
      "times are medians; ratio(best) is of the fastest runs, less disturbed by load;\n"
      "the kept loop reuses one prepared statement, as the bridge does\n");
  std::printf("%8s %8s %14s %14s %8s %12s %12s %14s %12s\n", "rows", "runs", "whole path us",
              "bare loop us", "ratio", "ratio(best)", "reply bytes", "kept loop us", "ratio(kept)");
  sqlite3_stmt* kept = nullptr;
  check(sqlite3_prepare_v3(db, kSql, -1, SQLITE_PREPARE_PERSISTENT, &kept, nullptr), db, "prepare");
  for (const int rows : sizes) {
    const int runs = std::clamp(200000 / std::max(rows, 1), 30, 3000);
    const std::string wire = R"({"cmd":"plugin:sqlite|select","callback":3,"error":4,"path":")" +
                             path + R"(","sql":")" + kSql + R"(","values":[)" +
                             std::to_string(rows) + "]}";
    std::vector<double> whole, bare, bare_kept;
    for (int warm = 0; warm < 3; ++warm) {  // page cache and allocator warm for all
      bare_loop(db, rows);
      kept_loop(kept, rows);
      whole_path(router, wire, reply_size);
    }
    // Interleaved, so that all see the same machine load.
    for (int run = 0; run < runs; ++run) {
      bare.push_back(bare_loop(db, rows));
      bare_kept.push_back(kept_loop(kept, rows));
      whole.push_back(whole_path(router, wire, reply_size));
    }
    const double w = median(whole) * 1e6;
    const double b = median(bare) * 1e6;
    const double k = median(bare_kept) * 1e6;
    std::printf("%8d %8d %14.1f %14.1f %8.2f %12.2f %12zu %14.1f %12.2f\n", rows, runs, w, b, w / b,
                fastest(whole) / fastest(bare), reply_size, k, w / k);
  }
  sqlite3_finalize(kept);
  sqlite3_close(db);
  sqlite.shutdown();
  std::filesystem::remove_all(dir);
  return 0;
}
