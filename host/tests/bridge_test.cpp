/*
 * Runs the database bridge on real SQLite databases and pins down its replies, as parsed JSON or
 * as exact error text. The fixture makes a temporary folder the working directory and opens one
 * database before the test body, and commands then name their connection by path text. Some tests
 * open a second SQLite connection to the same file, to see locks and schema changes from outside
 * the bridge. The statement cache is also tested alone on a raw connection, where SQLite itself
 * lists the statements still alive.
 */
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <chrono>
#include <filesystem>
#include <future>
#include <nlohmann/json.hpp>
#include <set>

#include "bridge/DatabaseBridge.h"
#include "bridge/StatementCache.h"
#include "support/TempDir.h"

namespace yanhai {
namespace {

using nlohmann::json;
using namespace std::string_literals;

// The value a command resolved with; a rejection fails the test.
json resolved(const BridgeResult& result) {
  // A rejection is recorded without ending the test. The value returned is a JSON string built
  // directly, so the caller's own comparison can still run.
  if (const auto* error = std::get_if<BridgeError>(&result)) {
    ADD_FAILURE() << "rejected: " << error->text();
    return json("rejected");
  }
  // Commands without rows reply with the text null, which parses to a value equal to both json()
  // and json(nullptr); the tests use either form.
  return json::parse(std::get<std::string>(result));
}

// The text a command was rejected with; a success fails the test.
std::string rejected(const BridgeResult& result) {
  if (const auto* text = std::get_if<std::string>(&result)) {
    ADD_FAILURE() << "resolved: " << *text;
    return "resolved";
  }
  return std::get<BridgeError>(result).text();
}

class Bridge : public testing::Test {
 protected:
  // The relative path lands in the temporary folder because cwd_ is constructed before SetUp runs.
  void SetUp() override { ASSERT_EQ(resolved(bridge_.open(kDb)), json(nullptr)); }

  json select(const std::string& sql, json values = json::array()) {
    return resolved(bridge_.select(kDb, sql, values));
  }
  // ASSERT_EQ returns from this helper only, so after a failure the calling test still goes on.
  void execute(const std::string& sql) { ASSERT_EQ(resolved(bridge_.execute(kDb, sql)), json()); }

  // Runs a select from another thread: if a failed command kept the lock, it never finishes.
  void expect_lock_free() {
    // The async policy forces a new thread. A deferred call would run only inside get(), and
    // wait_for would never report it as ready.
    auto later = std::async(std::launch::async,
                            [this] { return bridge_.select(kDb, "select 7 as n", json::array()); });
    ASSERT_EQ(later.wait_for(std::chrono::seconds(30)), std::future_status::ready)
        << "the registry lock was not released";
    EXPECT_EQ(resolved(later.get()), json::parse(R"([{"n":7}])"));
  }

  const std::string kDb = "./t.db";
  // Declaration order matters: cwd_ needs the path of dir_, and bridge_ comes last so that it is
  // destroyed first, while the folder and the working directory are still in place.
  test::TempDir dir_;
  test::WorkingDirectory cwd_{dir_.path()};
  DatabaseBridge bridge_;
};

TEST_F(Bridge, OpenCreatesAMissingFileWhoseTablesAreMissing) {
  EXPECT_EQ(resolved(bridge_.open("./dict.db")), json());
  EXPECT_TRUE(std::filesystem::exists(dir_.path() / "dict.db"));
  EXPECT_EQ(rejected(bridge_.select("./dict.db", "select * from Dictionary", json::array())),
            "no such table: Dictionary (code 1)");
}

// Every :memory: connection has a database of its own, so the table can only be missing at the end
// if the second open really replaced the first connection.
TEST_F(Bridge, OpenAgainReplacesTheConnection) {
  ASSERT_EQ(resolved(bridge_.open(":memory:")), json());
  ASSERT_EQ(resolved(bridge_.execute(":memory:", "create table t(x)")), json());
  ASSERT_EQ(resolved(bridge_.open(":memory:")), json());  // a new private database
  EXPECT_EQ(rejected(bridge_.select(":memory:", "select * from t", json::array())),
            "no such table: t (code 1)");
}

// Statements are kept per connection: a connection opened again under the same path answers
// from its own file, never through a statement of the connection it replaced.
TEST_F(Bridge, ReopenedPathsRunOnTheirNewConnection) {
  const std::string sql = "select x from t";
  ASSERT_EQ(resolved(bridge_.open(":memory:")), json());
  ASSERT_EQ(resolved(bridge_.execute(":memory:", "create table t(x); insert into t values (1)")),
            json());
  ASSERT_EQ(resolved(bridge_.select(":memory:", sql, json::array())), json::parse(R"([{"x":1}])"));
  ASSERT_EQ(resolved(bridge_.open(":memory:")), json());  // replaced without a close
  // A statement kept from the replaced connection would still find its table and answer with x = 1
  // instead of failing.
  EXPECT_EQ(rejected(bridge_.select(":memory:", sql, json::array())), "no such table: t (code 1)");

  execute("create table t(x); insert into t values (1)");
  EXPECT_EQ(select(sql), json::parse(R"([{"x":1}])"));
  // Closed before the rename, since Windows does not normally let an open database file be
  // renamed.
  ASSERT_EQ(resolved(bridge_.close(kDb)), json());
  // With the old file out of the way, the next open creates an empty one under the same path text.
  // Only a statement prepared on the new connection can then return 2 rather than 1.
  std::filesystem::rename(dir_.path() / "t.db", dir_.path() / "old.db");
  ASSERT_EQ(resolved(bridge_.open(kDb)), json());
  execute("create table t(x); insert into t values (2)");
  EXPECT_EQ(select(sql), json::parse(R"([{"x":2}])"));
}

// The texts ./t.db and t.db lead to one file but to two registry entries: closing the first leaves
// the second usable, and the row written through one is read through the other.
TEST_F(Bridge, PathTextsAreKeysOfTheirOwn) {
  execute("create table t(x); insert into t values (1)");
  ASSERT_EQ(resolved(bridge_.open("t.db")), json());
  ASSERT_EQ(resolved(bridge_.close(kDb)), json());
  EXPECT_EQ(resolved(bridge_.select("t.db", "select x from t", json::array())),
            json::parse(R"([{"x":1}])"));
  EXPECT_EQ(rejected(bridge_.select(kDb, "select x from t", json::array())),
            "database ./t.db not opened");
}

// A path names a file, never a URI: "file:" names and "?mode=" suffixes are part of the name,
// and every such database is an ordinary file, written to and read back.
TEST_F(Bridge, PathsAreFileNamesNeverUris) {
  for (const std::string path :
       {"file:m?mode=memory", "file:r.db?mode=ro", "q.db?mode=ro", "file:u.db?immutable=1"}) {
    SCOPED_TRACE(path);
#ifdef _WIN32
    // No Windows file name holds ":" or "?", so the file cannot be made: refused, never a URI.
    EXPECT_EQ(rejected(bridge_.open(path)), "unable to open database file (code 14)");
    continue;
#endif
    // Read as a URI, file:r.db?mode=ro would refuse to create its file, so for that path this open
    // already tells the two readings apart.
    ASSERT_EQ(resolved(bridge_.open(path)), json());
    ASSERT_EQ(resolved(bridge_.execute(path, "create table t(x); insert into t values (1)")),
              json());
    ASSERT_EQ(resolved(bridge_.close(path)), json());
    // A memory database, which file:m?mode=memory would give as a URI, leaves no file to find
    // here.
    EXPECT_TRUE(std::filesystem::is_regular_file(dir_.path() / path));
    ASSERT_EQ(resolved(bridge_.open(path)), json());  // the same file again, not a fresh one
    EXPECT_EQ(resolved(bridge_.select(path, "select x from t", json::array())),
              json::parse(R"([{"x":1}])"));
  }
}

// Tickets fix the order in which commands get the registry lock, whatever the order in which
// their threads reach it: here the later ticket's thread is started first.
TEST_F(Bridge, CommandsGetTheLockInTicketOrder) {
  execute("create table log(n)");
  auto first = bridge_.draw_ticket();
  auto second = bridge_.draw_ticket();
  auto given_up = bridge_.draw_ticket();  // dropped unused: the line goes on past it
  auto third = bridge_.draw_ticket();
  // Starts an insert of n on a thread of its own. The inner lambda owns the ticket and is mutable
  // because it moves the ticket on into execute2, which a const capture would not allow.
  const auto log = [this](int n, DatabaseBridge::Ticket ticket) {
    return std::async(std::launch::async, [this, n, ticket = std::move(ticket)]() mutable {
      return bridge_.execute2(kDb, "insert into log values (?)", json::array({n}),
                              std::move(ticket));
    });
  };
  auto runs_third = log(3, std::move(third));
  auto runs_second = log(2, std::move(second));
  { auto dropped = std::move(given_up); }
  // The other two inserts must wait until this one has had its turn, even if their threads reached
  // the bridge first.
  auto runs_first = log(1, std::move(first));
  for (auto* run : {&runs_first, &runs_second, &runs_third}) {
    ASSERT_EQ(run->wait_for(std::chrono::seconds(30)), std::future_status::ready);
    EXPECT_EQ(resolved(run->get()), json());
  }
  // SQLite gives rising rowids to rows appended to this table, so ordering by rowid shows the
  // order in which the inserts ran.
  EXPECT_EQ(select("select n from log order by rowid"),
            json::parse(R"([{"n":1},{"n":2},{"n":3}])"));
}

TEST_F(Bridge, FailedOpenKeepsTheRegisteredConnection) {
  std::filesystem::create_directory(dir_.path() / "sub");
  const std::string path = "sub/x.db";
  ASSERT_EQ(resolved(bridge_.open(path)), json());
  ASSERT_EQ(resolved(bridge_.execute(path, "create table t(x)")), json());
  // The same text now names a file that cannot be opened: the working folder has no "sub".
  // (Deleting the open file instead is not possible on Windows.)
  test::TempDir elsewhere;
  // Declared after the folder it enters, so it is destroyed before that folder.
  test::WorkingDirectory moved(elsewhere.path());
  EXPECT_EQ(rejected(bridge_.open(path)), "unable to open database file (code 14)");
  // A count of 0 proves that the earlier connection still answers: its table exists and is empty,
  // while a new database would reject the query for want of the table.
  EXPECT_EQ(resolved(bridge_.select(path, "select count(*) as n from t", json::array())),
            json::parse(R"([{"n":0}])"));
}

TEST_F(Bridge, EveryCommandOnAPathNotOpenIsRejected) {
  ASSERT_EQ(resolved(bridge_.close(kDb)), json());
  const std::string expected = "database ./t.db not opened";
  EXPECT_EQ(rejected(bridge_.close(kDb)), expected);
  EXPECT_EQ(rejected(bridge_.execute(kDb, "select 1")), expected);
  EXPECT_EQ(rejected(bridge_.execute2(kDb, "select 1", json::array())), expected);
  EXPECT_EQ(rejected(bridge_.select(kDb, "select 1", json::array())), expected);
  EXPECT_EQ(rejected(bridge_.close("never")), "database never not opened");
}

// Pairs a command with the text it must be rejected with. The command is stored and runs later on
// the fixture's bridge, so what it captures by reference has to live until the loop is done.
struct FailureCase {
  const char* what;
  std::function<BridgeResult(DatabaseBridge&)> command;
  std::string expected;
};

// Every failure gives its exact text, leaves the registry as it was and releases the lock.
TEST_F(Bridge, FailuresGiveTheirTextAndReleaseTheLock) {
  const std::string db = kDb;
  // The s suffix keeps the NUL inside the text: "x\0y.db"s has six characters, while a plain
  // literal would end after x. The failing step takes abs of -9223372036854775808, whose positive
  // value does not fit in 64 signed bits. In the last case [[1], 2] counts as a batch, and its
  // bare 2 is refused.
  const std::vector<FailureCase> cases = {
      {"nul in path", [](auto& b) { return b.open("x\0y.db"s); }, "failed to process a path"},
      {"missing folder", [](auto& b) { return b.open("no/such/dir/x.db"); },
       "unable to open database file (code 14)"},
      {"nul in execute", [&](auto& b) { return b.execute(db, "select 1;\0drop"s); },
       "failed to process a string"},
      {"nul in execute2", [&](auto& b) { return b.execute2(db, "select 1\0"s, json::array()); },
       "failed to process a string"},
      {"nul in select", [&](auto& b) { return b.select(db, "\0select 1"s, json::array()); },
       "failed to process a string"},
      {"syntax in execute", [&](auto& b) { return b.execute(db, "selec 1"); },
       "near \"selec\": syntax error (code 1)"},
      {"syntax in execute2", [&](auto& b) { return b.execute2(db, "selec 1", json::array()); },
       "near \"selec\": syntax error (code 1)"},
      {"syntax in select", [&](auto& b) { return b.select(db, "selec 1", json::array()); },
       "near \"selec\": syntax error (code 1)"},
      {"missing table", [&](auto& b) { return b.select(db, "select * from nope", json::array()); },
       "no such table: nope (code 1)"},
      {"too many values",
       [&](auto& b) {
         return b.select(db, "select ?", json::array({1, 2}));
       },
       "column index out of range (code 25)"},
      {"execute2 too many values",
       [&](auto& b) {
         return b.execute2(db, "select ?", json::array({1, 2}));
       },
       "column index out of range (code 25)"},
      {"empty select", [&](auto& b) { return b.select(db, "", json::array()); },
       "an SQLite error (code 21)"},
      {"blank select", [&](auto& b) { return b.select(db, "  \n\t", json::array()); },
       "an SQLite error (code 21)"},
      {"comment select", [&](auto& b) { return b.select(db, "-- nothing", json::array()); },
       "an SQLite error (code 21)"},
      {"empty execute2", [&](auto& b) { return b.execute2(db, "", json::array()); },
       "an SQLite error (code 21)"},
      {"failing step",
       [&](auto& b) { return b.select(db, "select abs(-9223372036854775807 - 1)", json::array()); },
       "integer overflow (code 1)"},
      {"batch with a non-array",
       [&](auto& b) { return b.execute2(db, "select ?", json::parse("[[1], 2]")); },
       "every element of a batch must be an array"},
  };
  // The cases share one bridge, so damage done to the registry by one of them would show in a
  // later one. Checking the lock after each command lets the trace name the case that kept it.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(rejected(c.command(bridge_)), c.expected);
    expect_lock_free();
  }
}

// Text without a statement is accepted by execute alone; select and execute2 reject it with code
// 21, as the failure table shows.
TEST_F(Bridge, StatementsWithoutOneRunNothingInExecute) {
  for (const char* sql : {"", "   ", "/* nothing */", "-- nothing"}) {
    EXPECT_EQ(resolved(bridge_.execute(kDb, sql)), json()) << sql;
  }
}

TEST_F(Bridge, OnlyExecuteRunsMoreThanTheFirstStatement) {
  execute("create table t(x)");
  const std::string two = "insert into t values (1); insert into t values (2)";
  // This runs the first insert and, as an insert yields no rows, replies with an empty array. The
  // second statement is dropped without an error.
  EXPECT_EQ(select(two), json::array());
  EXPECT_EQ(resolved(bridge_.execute2(kDb, two, json::array())), json());
  // One row comes from select and one from execute2. Running execute on the same text then adds
  // two, which gives the 4 below.
  EXPECT_EQ(select("select count(*) as n from t"), json::parse(R"([{"n":2}])"));
  execute(two);
  EXPECT_EQ(select("select count(*) as n from t"), json::parse(R"([{"n":4}])"));
}

TEST_F(Bridge, ExecuteKeepsStatementsBeforeTheFailingOne) {
  execute("create table t(x)");
  EXPECT_EQ(rejected(bridge_.execute(
                kDb, "insert into t values (1); nonsense; insert into t values (2)")),
            "near \"nonsense\": syntax error (code 1)");
  // The statements do not run as one transaction: the insert before the error stays, and the one
  // after it never runs.
  EXPECT_EQ(select("select x from t"), json::parse(R"([{"x":1}])"));
}

TEST_F(Bridge, RowsCarryEveryStorageClass) {
  // The literal 9e999 overflows to infinity, which JSON cannot express, so it arrives as null. A
  // blob becomes an array of byte values, and an empty blob an empty array, distinct from null.
  EXPECT_EQ(select("select 1 as i, -9223372036854775808 as lo, 2.5 as r, 2.0 as whole, "
                   "9e999 as inf, -9e999 as ninf, 'x' as t, x'0102' as b, x'' as e, null as n"),
            json::parse(R"([{"i":1,"lo":-9223372036854775808,"r":2.5,"whole":2.0,"inf":null,
                            "ninf":null,"t":"x","b":[1,2],"e":[],"n":null}])"));
  // A REAL stays recognisable in the reply text.
  EXPECT_EQ(std::get<std::string>(bridge_.select(kDb, "select 2.0 as r", json::array())),
            R"([{"r":2.0}])");
}

TEST_F(Bridge, TextKeepsEmbeddedNulsAndRepairsInvalidUtf8) {
  // Casting hex blobs to text puts bytes into a TEXT value that an SQL literal could not carry:
  // NULs, a stray 0xFF, and the first two bytes of a three-byte character.
  const auto rows = select(
      "select cast(x'61006200' as text) as nul, cast(x'61ff62' as text) as bad, "
      "cast(x'e4b8' as text) as cut, '中文' as cjk");
  EXPECT_EQ(rows[0]["nul"], "a\0b\0"s);
  // The literal is split because b is a hex digit and would otherwise be read as part of the
  // escape before it.
  EXPECT_EQ(rows[0]["bad"],
            "a\xEF\xBF\xBD"
            "b");
  EXPECT_EQ(rows[0]["cut"], "\xEF\xBF\xBD");
  EXPECT_EQ(rows[0]["cjk"], "中文");
}

TEST_F(Bridge, MembersAreNamedByAliasOrColumnAndTheRightmostWins) {
  execute(
      "create table Dictionary(character text, json text); "
      "insert into Dictionary values ('一', '{}')");
  EXPECT_EQ(select("select 1 as a, 2 as a"), json::parse(R"([{"a":2}])"));
  EXPECT_EQ(select("select Dictionary.character, json as j from Dictionary"),
            json::parse(R"([{"character":"一","j":"{}"}])"));
  // The rightmost column wins even when it is null, so the earlier 1 does not show through.
  EXPECT_EQ(select("select 1 as a, 'x' as b, null as a"), json::parse(R"([{"a":null,"b":"x"}])"));
}

TEST_F(Bridge, SelectResolvesRowsInOrderAndEmptyWhenNone) {
  execute("create table t(x); insert into t values (3), (1), (2)");
  EXPECT_EQ(select("select x from t order by x"), json::parse(R"([{"x":1},{"x":2},{"x":3}])"));
  EXPECT_EQ(select("select x from t where x > 5"), json::array());
}

struct BindingCase {
  const char* what;
  json element;
  std::string type;  // typeof() of the bound parameter; "null" when nothing was bound
  json value;
};

// Each element binds by the first rule that holds.
TEST_F(Bridge, BindingRules) {
  // Limits are parsed from text so that the JSON parser chooses the number type.
  // 9223372036854775808 fits only an unsigned integer and is left unbound, while
  // 18446744073709551616 exceeds that too, is parsed as a double and binds as real.
  const std::vector<BindingCase> cases = {
      {"null", nullptr, "null", nullptr},
      {"integer", 42, "integer", 42},
      {"negative integer", -7, "integer", -7},
      {"smallest integer", json::parse("-9223372036854775808"), "integer",
       json::parse("-9223372036854775808")},
      {"largest signed", json::parse("9223372036854775807"), "integer",
       json::parse("9223372036854775807")},
      {"above signed range", json::parse("9223372036854775808"), "null", nullptr},
      {"largest unsigned", json::parse("18446744073709551615"), "null", nullptr},
      {"true", true, "integer", 1},
      {"false", false, "integer", 0},
      {"fraction", json::parse("1.5"), "real", 1.5},
      {"exponent", json::parse("1e2"), "real", 100.0},
      {"beyond unsigned", json::parse("18446744073709551616"), "real", 18446744073709551616.0},
      {"numeric string", "12", "text", "12"},
      {"text", "中", "text", "中"},
      {"array", json::array({1}), "null", nullptr},
      {"object", json::object({{"a", 1}}), "null", nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Both uses of ?1 read the same parameter, so one element gives its type and its value. An
    // unbound parameter reads as NULL, and typeof then says null.
    const auto rows = select("select typeof(?1) as type, ?1 as value", json::array({c.element}));
    EXPECT_EQ(rows[0]["type"], c.type);
    EXPECT_EQ(rows[0]["value"], c.value);
  }
}

TEST_F(Bridge, SelectLeavesOutUnboundElementsButExecute2KeepsPositions) {
  execute("create table t(a, b)");
  // The object cannot be bound. In select it takes no position, so "s" moves up to ?1 and ?2 stays
  // null; in execute2 it uses up its position, so "s" still goes to ?2.
  const json values = json::array({json::object(), "s"});
  EXPECT_EQ(select("select ?1 as a, ?2 as b", values), json::parse(R"([{"a":"s","b":null}])"));
  EXPECT_EQ(resolved(bridge_.execute2(kDb, "insert into t values (?1, ?2)", values)), json());
  EXPECT_EQ(select("select a, b from t"), json::parse(R"([{"a":null,"b":"s"}])"));
}

TEST_F(Bridge, SelectWithFewerValuesBindsNullToTheRest) {
  EXPECT_EQ(select("select ? as a, ? as b", json::array({1})),
            json::parse(R"([{"a":1,"b":null}])"));
}

TEST_F(Bridge, Execute2RunsOncePerBatchElementOrOnceWithValues) {
  execute("create table t(x, y)");
  // An array of arrays is a batch, here one run for 1 and one for 2. The flat [3] below is the
  // value list of a single run.
  EXPECT_EQ(
      resolved(bridge_.execute2(kDb, "insert into t(x) values (?)", json::parse("[[1],[2]]"))),
      json());
  EXPECT_EQ(resolved(bridge_.execute2(kDb, "insert into t(x) values (?)", json::parse("[3]"))),
            json());
  EXPECT_EQ(select("select x from t order by x"), json::parse(R"([{"x":1},{"x":2},{"x":3}])"));
  // No values at all: one run with nothing bound.
  EXPECT_EQ(resolved(bridge_.execute2(kDb, "insert into t(x) values (4)", json::array())), json());
  EXPECT_EQ(select("select count(*) as n from t"), json::parse(R"([{"n":4}])"));
}

TEST_F(Bridge, BatchBindingsCarryOverAndEarlierElementsStayAfterAFailure) {
  execute("create table t(x, y not null)");
  // The element [2] gives no second value, so y keeps the "a" bound by the run before it. Without
  // that carry-over the NOT NULL column would refuse the row.
  EXPECT_EQ(resolved(bridge_.execute2(kDb, "insert into t values (?, ?)",
                                      json::parse(R"([[1, "a"], [2], [3, "c"]])"))),
            json());
  EXPECT_EQ(select("select x, y from t order by x"),
            json::parse(R"([{"x":1,"y":"a"},{"x":2,"y":"a"},{"x":3,"y":"c"}])"));
  execute("delete from t");
  // An explicit null is bound, unlike a value left out, and so it breaks the constraint. The row
  // of the first element stays, and the third element is never run.
  EXPECT_EQ(rejected(bridge_.execute2(kDb, "insert into t values (?, ?)",
                                      json::parse(R"([[1, "a"], [2, null], [3, "c"]])"))),
            "NOT NULL constraint failed: t.y (code 19)");
  EXPECT_EQ(select("select x from t"), json::parse(R"([{"x":1}])"));
  expect_lock_free();
}

// One step is enough, since SQLite makes the changes of a RETURNING statement before it hands out
// the first row. The row itself is discarded and the reply is null.
TEST_F(Bridge, Execute2StepsOnceAndReturnsNothingOfARow) {
  execute("create table t(x); insert into t values (1), (2)");
  EXPECT_EQ(
      resolved(bridge_.execute2(kDb, "delete from t where x = ? returning x", json::array({1}))),
      json());
  EXPECT_EQ(select("select x from t"), json::parse(R"([{"x":2}])"));
}

// The same text run again starts afresh, whatever the run before it left behind.
TEST_F(Bridge, StatementsRunAgainStartAfresh) {
  const std::string pair = "select ?1 as a, ?2 as b";
  EXPECT_EQ(select(pair, json::array({1, 2})), json::parse(R"([{"a":1,"b":2}])"));
  // With the same text as before, b must be null and not the 2 of the previous run. Bindings carry
  // over within one batch but not from one command to the next.
  EXPECT_EQ(select(pair, json::array({3})), json::parse(R"([{"a":3,"b":null}])"));
  EXPECT_EQ(rejected(bridge_.select(kDb, pair, json::array({4, 5, 6}))),
            "column index out of range (code 25)");
  // The command before was given three values for two parameters; neither 4 nor 5 may be left
  // behind by its failure.
  EXPECT_EQ(select(pair, json::array()), json::parse(R"([{"a":null,"b":null}])"));

  const std::string absolute = "select abs(?) as a";
  EXPECT_EQ(rejected(bridge_.select(kDb, absolute, json::parse("[-9223372036854775808]"))),
            "integer overflow (code 1)");
  // The failed step before this must not spoil the text for later use: the same statement text now
  // works with another value.
  EXPECT_EQ(select(absolute, json::array({-5})), json::parse(R"([{"a":5}])"));
  EXPECT_EQ(rejected(bridge_.execute2(kDb, absolute, json::parse("[-9223372036854775808]"))),
            "integer overflow (code 1)");
  EXPECT_EQ(resolved(bridge_.execute2(kDb, absolute, json::array({-5}))), json());
}

// A statement that execute2 stepped once, or that a select read to its end, holds no lock on
// the file afterwards: another connection can still write.
TEST_F(Bridge, StatementsRunLeaveTheFileUnlocked) {
  execute("create table t(x); insert into t values (1), (2)");
  sqlite3* other = nullptr;
  ASSERT_EQ(sqlite3_open(dir_.file("t.db").c_str(), &other), SQLITE_OK);
  // Tries to write from outside the bridge. In rollback journal mode, begin exclusive fails at
  // once while another connection holds a read lock, because no busy timeout is set on this
  // connection.
  const auto other_writes = [&] {
    return sqlite3_exec(other, "begin exclusive; insert into t values (3); commit", nullptr,
                        nullptr, nullptr);
  };
  const std::string sql = "select x from t";
  // The table has two rows and execute2 stops at the first, so the statement must be reset before
  // the file is free again.
  ASSERT_EQ(resolved(bridge_.execute2(kDb, sql, json::array())), json());
  EXPECT_EQ(other_writes(), SQLITE_OK) << sqlite3_errmsg(other);
  // The 3 was written by the other connection. This select reads to the end of the rows, the
  // second way in which a statement could leave a lock behind.
  ASSERT_EQ(select(sql), json::parse(R"([{"x":1},{"x":2},{"x":3}])"));
  EXPECT_EQ(other_writes(), SQLITE_OK) << sqlite3_errmsg(other);
  sqlite3_close(other);
}

// The same text after the schema changed, here or from another connection, reads the columns
// and tables as they are now.
TEST_F(Bridge, StatementsRunAgainFollowTheSchema) {
  // The star is expanded when the statement is prepared. SQLite prepares it again when a step
  // finds a changed schema, so column names and counts taken before that step could be out of
  // date.
  const std::string all = "select * from t";
  execute("create table t(a); insert into t values (1)");
  EXPECT_EQ(select(all), json::parse(R"([{"a":1}])"));
  execute("alter table t add column b default 2");
  EXPECT_EQ(select(all), json::parse(R"([{"a":1,"b":2}])"));

  sqlite3* other = nullptr;
  ASSERT_EQ(sqlite3_open(dir_.file("t.db").c_str(), &other), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(other, "alter table t add column c default 3", nullptr, nullptr, nullptr),
            SQLITE_OK);
  EXPECT_EQ(select(all), json::parse(R"([{"a":1,"b":2,"c":3}])"));
  ASSERT_EQ(sqlite3_exec(other, "drop table t", nullptr, nullptr, nullptr), SQLITE_OK);
  // Preparing again fails once the table is gone, and the caller gets the usual error text. After
  // the table is created anew, the same text must work again with the new column.
  EXPECT_EQ(rejected(bridge_.select(kDb, all, json::array())), "no such table: t (code 1)");
  ASSERT_EQ(sqlite3_exec(other, "create table t(z); insert into t values ('new')", nullptr, nullptr,
                         nullptr),
            SQLITE_OK);
  sqlite3_close(other);
  EXPECT_EQ(select(all), json::parse(R"([{"z":"new"}])"));
}

// The texts of the statements `db` has prepared and not finalized.
std::multiset<std::string> live_statements(sqlite3* db) {
  std::multiset<std::string> texts;
  for (sqlite3_stmt* s = sqlite3_next_stmt(db, nullptr); s; s = sqlite3_next_stmt(db, s)) {
    texts.insert(sqlite3_sql(s));
  }
  return texts;
}

TEST(StatementCache, KeepsTheMostRecentlyUsedUpToItsBoundAndNothingOnceGone) {
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(":memory:", &db), SQLITE_OK);
  {
    // The cache lives in an inner scope so that it is gone before the connection is closed; the 2
    // is its bound.
    StatementCache cache(db, 2);
    const auto run = [&](const std::string& sql) {
      // The statement goes back to the cache when this local is destroyed at the end of the
      // lambda. A true result from step means an error, hence EXPECT_FALSE below.
      auto taken = cache.take(sql);
      ASSERT_TRUE(std::holds_alternative<Statement>(taken)) << sql;
      bool row = false;
      EXPECT_FALSE(std::get<Statement>(taken).step(row));
    };
    run("select 1");
    run("select 2");
    run("select 1");  // now more recent than "select 2"
    // The third text exceeds the bound, and "select 2" goes because "select 1" was used again
    // after it.
    run("select 3");
    EXPECT_EQ(live_statements(db), (std::multiset<std::string>{"select 1", "select 3"}));
    EXPECT_EQ(cache.size(), 2u);

    {  // the same text lent twice at once: two statements, one kept afterwards
      auto first = cache.take("select 1");
      auto second = cache.take("select 1");
      EXPECT_EQ(live_statements(db),
                (std::multiset<std::string>{"select 1", "select 1", "select 3"}));
    }
    EXPECT_EQ(live_statements(db), (std::multiset<std::string>{"select 1", "select 3"}));

    {  // a statement whose step failed is not kept
      // Its step overflows, so the statement is dropped when it goes out of scope. The two kept
      // ones stay: a failed statement pushes nothing out.
      auto taken = cache.take("select abs(-9223372036854775807 - 1)");
      bool row = false;
      EXPECT_TRUE(std::get<Statement>(taken).step(row));
    }
    EXPECT_EQ(live_statements(db), (std::multiset<std::string>{"select 1", "select 3"}));
    EXPECT_TRUE(std::holds_alternative<SqliteError>(cache.take("selec 1")));
    EXPECT_TRUE(std::holds_alternative<SqliteError>(cache.take("")));
    EXPECT_EQ(cache.size(), 2u);
  }
  EXPECT_EQ(live_statements(db), std::multiset<std::string>{});
  // sqlite3_close returns SQLITE_BUSY while a statement is not finalized, so this confirms the
  // empty list above.
  EXPECT_EQ(sqlite3_close(db), SQLITE_OK);
}

// The connection is opened on the test's thread, written on another and read here again. Calling
// get() first makes sure that the batch is complete, so the sum is 1 + 2 + 3 = 6.
TEST_F(Bridge, ConnectionsWorkAcrossThreads) {
  execute("create table t(x)");
  auto writer = std::async(std::launch::async, [this] {
    return bridge_.execute2(kDb, "insert into t values (?)", json::parse("[[1],[2],[3]]"));
  });
  EXPECT_EQ(resolved(writer.get()), json());
  EXPECT_EQ(select("select sum(x) as s from t"), json::parse(R"([{"s":6}])"));
}

}  // namespace
}  // namespace yanhai
