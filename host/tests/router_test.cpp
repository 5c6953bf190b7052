/*
 * Sends JSON command messages through a CommandHost, and in the last test through a CommandRouter
 * built by hand, and compares the replies handed to a callback. A message names a command and
 * carries two identifiers: `callback` marks a result, `error` a refusal. Host commands such as
 * greet answer inside dispatch, while commands for the sqlite plugin normally answer later from a
 * worker thread, so tests must wait for the host to go idle before they read such a reply.
 * Table-driven tests cover routing, malformed input and size limits; the others cover overload,
 * shutdown, number binding and a full database round trip.
 */
#include <gtest/gtest.h>

#include <mutex>
#include <nlohmann/json.hpp>
#include <thread>
#include <tuple>
#include <vector>

#include "support/CommandHost.h"
#include "support/TempDir.h"

namespace yanhai {
namespace {

using nlohmann::json;
using namespace std::string_literals;

// Fixture that gives each test a fresh host. A test uses call() when it needs just the one reply,
// and host_.dispatch() directly when the thread or the moment of the reply matters.
class Router : public testing::Test {
 protected:
  // Dispatches `wire` and returns its one reply, parsed, once the command has completed.
  json call(std::string_view wire) {
    std::vector<std::string> replies;
    // The callback may run on a worker thread, so both it and the reading below take the lock.
    std::mutex mutex;
    host_.dispatch(wire, [&](std::string reply) {
      std::lock_guard lock(mutex);
      replies.push_back(std::move(reply));
    });
    // The callback holds references to `replies` and `mutex`, so the command must be over before
    // this function returns.
    host_.wait_idle();
    std::lock_guard lock(mutex);
    EXPECT_EQ(replies.size(), 1u) << wire;
    // With no reply, front() would be undefined; a null value makes the caller's comparison fail
    // instead, next to the count failure above.
    return replies.empty() ? json() : json::parse(replies.front());
  }

  // A wire message for `cmd` with the reply identifiers 1 (result) and 2 (error).
  static std::string wire(const std::string& cmd, json args = json::object()) {
    // These three assignments overwrite members of the same name in `args`, so a test that needs
    // odd or absent identifiers writes its JSON by hand. For example, wire("greet", {{"name",
    // "x"}}) gives {"callback":1,"cmd":"greet","error":2,"name":"x"}.
    args["cmd"] = cmd;
    args["callback"] = 1;
    args["error"] = 2;
    return args.dump();
  }

  // The reply expected for a refused message built by wire(): its id is the `error` identifier, 2,
  // not the `callback` one.
  static json failure(const std::string& text) {
    return {{"id", 2}, {"ok", false}, {"payload", text}};
  }
  // The matching reply for a command that succeeded, under the `callback` identifier 1. A command
  // without a result has a null payload.
  static json success(json payload) { return {{"id", 1}, {"ok", true}, {"payload", payload}}; }

  // Order matters: cwd_ is initialised from dir_.path(), so dir_ comes first. Destruction runs in
  // reverse, so the host goes before the folder that its databases may lie in.
  test::TempDir dir_;
  test::WorkingDirectory cwd_{dir_.path()};
  test::CommandHost host_;
};

TEST_F(Router, GreetAnswersWithTheNameOnTheCallersThreadBeforeReturning) {
  std::vector<std::string> replies;
  std::thread::id replied_on;
  // No lock is needed here, because the callback is expected to run on this very thread.
  host_.dispatch(wire("greet", {{"name", "李白 \"x\""}}), [&](std::string reply) {
    replied_on = std::this_thread::get_id();
    replies.push_back(std::move(reply));
  });
  ASSERT_EQ(replies.size(), 1u);  // no wait_idle: synchronous
  EXPECT_EQ(replied_on, std::this_thread::get_id());
  const auto reply = json::parse(replies[0]);
  EXPECT_EQ(reply["id"], 1);
  EXPECT_EQ(reply["ok"], true);
  // The name holds quotes and non-ASCII text, so finding it unchanged shows that it survived JSON
  // escaping in both directions.
  EXPECT_NE(reply["payload"].get<std::string>().find("李白 \"x\""), std::string::npos);
}

TEST_F(Router, BridgeCommandsAnswerFromAWorkerThread) {
  std::thread::id replied_on;
  std::string reply;
  host_.dispatch(wire("plugin:sqlite|open", {{"path", ":memory:"}}), [&](std::string r) {
    replied_on = std::this_thread::get_id();
    reply = std::move(r);
  });
  // The two plain variables above are written on the worker, so they may be read only after this
  // wait.
  host_.wait_idle();
  EXPECT_EQ(reply, R"({"id":1,"ok":true,"payload":null})");
  // A thread id that was never set would differ from this one too; the check of the reply text
  // above is what proves that the callback ran.
  EXPECT_NE(replied_on, std::this_thread::get_id());
}

// One row of the routing table: a label for failure output, the message to send and the whole
// reply expected.
struct RouteCase {
  const char* what;
  std::string wire;
  json reply;
};

TEST_F(Router, RoutesByNameAndRefusesWhatItCannotRun) {
  // The rows run in order against one host, so ":memory:" is opened twice and the second open must
  // succeed as well. "./x.db" is opened by no row, which is why closing it fails. "plugin:sqlite"
  // leaves an empty command name, hence the two spaces in "command  not found".
  const std::vector<RouteCase> cases = {
      {"unknown host command", wire("nope"), failure("command nope not found")},
      {"plugin name is not a host command", wire("sqlite|open", {{"path", "x"}}),
       failure("command sqlite|open not found")},
      {"unknown plugin", wire("plugin:fs|read"), failure("plugin fs not found")},
      {"unknown bridge command", wire("plugin:sqlite|drop"), failure("command drop not found")},
      {"no bridge command", wire("plugin:sqlite"), failure("command  not found")},
      {"every plugin: removed", wire("plugin:sqlite|plugin:open", {{"path", ":memory:"}}),
       success(nullptr)},
      {"pieces after the second ignored", wire("plugin:sqlite|open|x", {{"path", ":memory:"}}),
       success(nullptr)},
      {"greet without name", wire("greet"),
       failure("invalid args `name` for command `greet`: missing required argument")},
      {"greet with a number", wire("greet", {{"name", 5}}),
       failure("invalid args `name` for command `greet`: expected a string, found an integer")},
      {"open without path", wire("plugin:sqlite|open"),
       failure("invalid args `path` for command `open`: missing required argument")},
      {"path null", wire("plugin:sqlite|close", {{"path", nullptr}}),
       failure("invalid args `path` for command `close`: expected a string, found null")},
      {"sql an array", wire("plugin:sqlite|execute", {{"path", "x"}, {"sql", json::array()}}),
       failure("invalid args `sql` for command `execute`: expected a string, found an array")},
      {"values missing", wire("plugin:sqlite|select", {{"path", "x"}, {"sql", "select 1"}}),
       failure("invalid args `values` for command `select`: missing required argument")},
      {"values an object",
       wire("plugin:sqlite|execute2",
            {{"path", "x"}, {"sql", "select 1"}, {"values", json::object()}}),
       failure("invalid args `values` for command `execute2`: expected an array, found an object")},
      {"values a string",
       wire("plugin:sqlite|select", {{"path", "x"}, {"sql", "s"}, {"values", "[]"}}),
       failure("invalid args `values` for command `select`: expected an array, found a string")},
      {"first bad argument reported", wire("plugin:sqlite|select", {{"sql", 1.5}}),
       failure("invalid args `path` for command `select`: missing required argument")},
      {"float sql", wire("plugin:sqlite|execute", {{"path", "x"}, {"sql", 1.5}}),
       failure("invalid args `sql` for command `execute`: expected a string, found a "
               "floating-point number")},
      {"bool path", wire("plugin:sqlite|open", {{"path", true}}),
       failure("invalid args `path` for command `open`: expected a string, found a boolean")},
      {"cmd missing", R"({"callback":1,"error":2})",
       failure("invalid message: `cmd` must be a string")},
      {"bridge failure on the error id", wire("plugin:sqlite|close", {{"path", "./x.db"}}),
       failure("database ./x.db not opened")},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(call(c.wire), c.reply);
  }
}

TEST_F(Router, ReplyIdentifiersAreEchoedExactly) {
  // 18446744073709551615 is 2^64 - 1, too large for a signed 64-bit integer and not exact as a
  // double, so it comes back intact only if it is kept as an unsigned integer.
  EXPECT_EQ(call(R"({"cmd":"greet","callback":18446744073709551615,"error":-3,"name":"a"})")["id"],
            json::parse("18446744073709551615"));
  // Without `name` greet fails, so the reply moves to the `error` identifier, which may be
  // negative.
  EXPECT_EQ(call(R"({"cmd":"greet","callback":1,"error":-3})")["id"], -3);
}

// Bad input of any kind gets one clear error reply, and the router goes on. The reply goes under
// the message's `error` identifier whenever that can be read, even when the rest does not parse;
// otherwise its id is null.
TEST_F(Router, MalformedMessagesGetAnErrorReplyUnderTheirErrorIdWhenItCanBeRead) {
  const std::string deep(100000, '[');
  const json none = nullptr;
  const std::vector<std::tuple<const char*, std::string, json>> cases = {
      {"garbage", "garbage", none},
      {"empty", "", none},
      {"array", "[1,2]", none},
      {"array holding an error member", R"([{"error":2}])", none},
      {"string", "\"x\"", none},
      {"raw NUL inside", "{\"cmd\":\"gr\0eet\",\"callback\":1,\"error\":2}"s, 2},
      {"NUL after", "{\"cmd\":\"greet\",\"callback\":1,\"error\":2,\"name\":\"a\"}\0"s, 2},
      {"invalid UTF-8", "{\"cmd\":\"greet\",\"callback\":1,\"error\":2,\"name\":\"\xff\"}", 2},
      {"lone surrogate", R"({"cmd":"greet","name":"\ud800","callback":1,"error":2})", 2},
      {"number out of range", R"({"cmd":"greet","callback":1e999,"error":2})", 2},
      {"huge integer id", R"({"cmd":"greet","callback":99999999999999999999999,"error":2})", 2},
      {"fraction id", R"({"cmd":"greet","callback":1.5,"error":2})", 2},
      {"string id", R"({"cmd":"greet","callback":"1","error":2})", 2},
      {"no error id", R"({"cmd":"greet","callback":1})", none},
      {"error id out of range", R"({"cmd":"greet","callback":1,"error":1e999})", none},
      {"error id a string", R"({"cmd":"greet","callback":1,"error":"2"})", none},
      {"error id replaced by a later member", R"({"callback":1,"error":2,"error":"x"})", none},
      {"error id in a nested object", R"({"callback":1,"args":{"error":2}})", none},
      {"escaped member name", R"({"cmd":"greet","callback":1.5,"\u0065rror":5})", 5},
      {"negative error id", R"({"cmd":"greet","callback":1.5,"error":-3})", -3},
      {"error id with a leading zero", R"({"cmd":"greet","callback":1.5,"error":02})", none},
      {"largest error id", R"({"cmd":"greet","callback":1.5,"error":18446744073709551615})",
       json::parse("18446744073709551615")},
      {"unclosed deep nesting", deep, none},
      {"truncated before the ids", R"({"cmd":"greet","callback":1,)", none},
      {"truncated after the ids", R"({"cmd":"greet","callback":1,"error":2,"name":"ab)", 2},
  };
  for (const auto& [what, message, id] : cases) {
    SCOPED_TRACE(what);
    const json reply = call(message);
    EXPECT_EQ(reply["id"], id);
    EXPECT_EQ(reply["ok"], false);
    EXPECT_TRUE(reply["payload"].get<std::string>().starts_with("invalid message: "))
        << reply.dump();
  }
  // The same host has just refused the whole table, so a normal answer here shows that none of
  // those messages left it stuck.
  EXPECT_EQ(call(wire("greet", {{"name", "still here"}}))["ok"], true);
}

// Size, depth and element count are checked before the message becomes a tree; the refusal
// names the limit and goes under the error id, which a message usually carries last.
TEST_F(Router, MessagesBeyondTheLimitsAreRefusedNamingTheLimit) {
  const std::string head =
      R"({"cmd":"plugin:sqlite|select","path":":memory:","sql":"select ? as v",)";
  // The identifiers come last, after the oversized part, so a reply under id 2 shows that they are
  // still found once a limit has been passed.
  const std::string ids = R"(,"callback":1,"error":2})";
  std::string many = "[0";
  // The leading 0 plus 1048576 more make 1048577 elements, one over the limit. The text is only
  // about 2 MiB, so the size limit does not trip first.
  for (int i = 0; i < 1024 * 1024; ++i) many += ",0";
  many += "]";
  // In the size row the string alone is 8388608 bytes, and the rest of the message takes it over.
  // In the depth row the enclosing object counts as a level: 1 + 64 brackets make 65.
  const std::vector<std::tuple<const char*, std::string, std::string>> cases = {
      {"size", head + R"("values":[")" + std::string(8 * 1024 * 1024, 'x') + "\"]" + ids,
       "invalid message: larger than 8388608 bytes"},
      {"depth", head + R"("values":)" + std::string(64, '[') + std::string(64, ']') + ids,
       "invalid message: nested deeper than 64 levels"},
      {"elements", head + R"("values":)" + many + ids,
       "invalid message: more than 1048576 values and names"},
  };
  for (const auto& [what, message, text] : cases) {
    SCOPED_TRACE(what);
    EXPECT_EQ(call(message), failure(text));
  }
  // Just within the depth limit, nested values bind nothing and the command runs.
  ASSERT_EQ(call(wire("plugin:sqlite|open", {{"path", ":memory:"}})), success(nullptr));
  // The object and 63 brackets make exactly 64 levels. As nothing is bound to the `?`, SQLite
  // reads it as NULL, hence "v":null.
  EXPECT_EQ(call(head + R"("values":)" + std::string(63, '[') + std::string(63, ']') + ids),
            success(json::parse(R"([{"v":null}])")));
}

// A reply quotes at most a short excerpt of what it refuses, however long the input.
TEST_F(Router, RefusalsQuoteOnlyAnExcerptOfTheInput) {
  const std::string long_text(1024 * 1024, 'a');
  // The long text sits in a different place each time: an unterminated string, a host command, a
  // bridge command, a plugin name and a path. At 1 MiB the messages stay below the size limit, so
  // they are refused for their content.
  for (const std::string& message :
       {R"({"cmd":"greet","callback":1,"error":2,"name":")" + long_text,
        R"({"cmd":")" + long_text + R"(","callback":1,"error":2})",
        R"({"cmd":"plugin:sqlite|)" + long_text + R"(","callback":1,"error":2})",
        R"({"cmd":"plugin:)" + long_text + R"(|open","callback":1,"error":2})",
        R"({"cmd":"plugin:sqlite|close","path":")" + long_text + R"(","callback":1,"error":2})"}) {
    const json reply = call(message);
    EXPECT_EQ(reply["ok"], false);
    // The bound leaves room for an excerpt but not for the 1048576-byte input; the failure output
    // is cut for the same reason.
    EXPECT_LT(reply.dump().size(), 5000u) << reply.dump().substr(0, 200);
  }
}

// The line of commands waiting for a worker is bounded; beyond it a command is refused at once,
// before dispatch returns, and the router goes on.
TEST_F(Router, CommandsBeyondTheWaitingLineAreRefusedAtOnce) {
  ASSERT_EQ(call(wire("plugin:sqlite|open", {{"path", ":memory:"}})), success(nullptr));
  std::mutex mutex;
  std::vector<std::string> replies;
  const auto sink = [&](std::string reply) {
    std::lock_guard lock(mutex);
    replies.push_back(std::move(reply));
  };
  // This recursive query has no end, so it keeps the database busy and the selects sent below pile
  // up behind it. Its identifiers, 7 and 8, keep its own reply distinct from theirs.
  host_.dispatch(R"({"cmd":"plugin:sqlite|select","callback":7,"error":8,"path":":memory:",)"
                 R"("sql":"with recursive c(x) as (select 1 union all select x + 1 from c) )"
                 R"(select count(*) from c","values":[]})",
                 sink);
  std::size_t refused_at = 0;
  // Stops at the first reply. The limit of 1100 leaves some room above the 1024 waiting places and
  // ends the loop if no refusal comes.
  for (std::size_t i = 1; i <= 1100 && refused_at == 0; ++i) {
    host_.dispatch(wire("plugin:sqlite|select",
                        {{"path", ":memory:"}, {"sql", "select 1"}, {"values", json::array()}}),
                   sink);
    // Taken only after dispatch has returned: a refusal calls sink on this thread, and sink locks
    // the same mutex, so holding it across dispatch would deadlock.
    std::lock_guard lock(mutex);
    // A refusal arrives before dispatch returns, so a reply seen now belongs to message i.
    if (!replies.empty()) refused_at = i;
  }
  {
    std::lock_guard lock(mutex);
    // Exactly one reply means that no earlier select was answered and the endless query is still
    // running. The messages are tiny, so the count of 1024 is reached long before 64 MiB.
    ASSERT_EQ(replies.size(), 1u);
    EXPECT_EQ(json::parse(replies[0]),
              failure("the host is busy: 1024 commands or 64 MiB of messages are already waiting; "
                      "try again once they have answered"));
  }
  EXPECT_GT(refused_at, 1024u);  // the line holds 1024, and the workers take a few more
  host_.shutdown();              // interrupts the endless query
}

TEST_F(Router, BridgeRoundTripThroughTheChannel) {
  ASSERT_EQ(call(wire("plugin:sqlite|open", {{"path", "./dict.db"}})), success(nullptr));
  ASSERT_EQ(
      call(wire("plugin:sqlite|execute",
                {{"path", "./dict.db"}, {"sql", "create table t(x); insert into t values (1)"}})),
      success(nullptr));
  // Each inner list is one run of the statement, so this adds the rows 2 and 3 to the 1 inserted
  // above.
  EXPECT_EQ(call(wire("plugin:sqlite|execute2", {{"path", "./dict.db"},
                                                 {"sql", "insert into t values (?)"},
                                                 {"values", json::parse("[[2],[3]]")}})),
            success(nullptr));
  // Binds 1 to the `?`, so of the rows 1, 2 and 3 the last two come back.
  EXPECT_EQ(call(wire("plugin:sqlite|select", {{"path", "./dict.db"},
                                               {"sql", "select x from t where x > ? order by x"},
                                               {"values", json::array({1})}})),
            success(json::parse(R"([{"x":2},{"x":3}])")));
  EXPECT_EQ(call(wire("plugin:sqlite|close", {{"path", "./dict.db"}})), success(nullptr));
  // Closing must forget the path: the same select is now refused as for a database that was never
  // opened.
  EXPECT_EQ(call(wire("plugin:sqlite|select",
                      {{"path", "./dict.db"}, {"sql", "select 1"}, {"values", json::array()}})),
            failure("database ./dict.db not opened"));
}

// Numbers beyond 64 bits arrive as floating point and bind as REAL; an unsigned integer above
// the signed range binds nothing and is left out.
TEST_F(Router, HugeNumbersOnTheWireBindByTheirDecodedKind) {
  ASSERT_EQ(call(wire("plugin:sqlite|open", {{"path", ":memory:"}})), success(nullptr));
  // Ends in a comma so that each check can append its own `values` and close the object.
  // typeof(?1) shows the type SQLite was given, not just the value.
  const std::string select =
      R"({"cmd":"plugin:sqlite|select","callback":1,"error":2,"path":":memory:",)"
      R"("sql":"select typeof(?1) as t, ?1 as v",)";
  // The number is 1e23 - 1; as a double it rounds to the same value as 1e23.
  EXPECT_EQ(call(select + R"("values":[99999999999999999999999]})"),
            success(json::parse(R"([{"t":"real","v":1e23}])")));
  // The skipped number takes up no parameter position, so "x" moves up and becomes ?1.
  EXPECT_EQ(call(select + R"("values":[18446744073709551615,"x"]})"),
            success(json::parse(R"([{"t":"text","v":"x"}])")));
  // One below the smallest signed 64-bit integer. The expected literal is rounded to the same
  // double, so the two compare equal.
  EXPECT_EQ(call(select + R"("values":[-9223372036854775809]})"),
            success(json::parse(R"([{"t":"real","v":-9223372036854775809.0}])")));
}

TEST_F(Router, CommandsAfterShutdownAreRefused) {
  host_.shutdown();
  EXPECT_EQ(call(wire("plugin:sqlite|open", {{"path", ":memory:"}})),
            failure("the host is shutting down"));
  // greet needs no worker, as it runs on the caller's thread, so it still answers after shutdown.
  EXPECT_EQ(call(wire("greet", {{"name", "x"}}))["ok"], true);
}

// The router routes by its tables alone, and whatever a command or a plugin throws comes back
// as an error reply on the call's error identifier, nlohmann's exception prefix left out.
TEST(RouterTables, ThrowingHandlersAnswerInternalErrorsOnTheErrorId) {
  // Three kinds of throw are covered: a standard exception, a JSON type error from reading the
  // number `n` as a string, and an int.
  const CommandRouter router(
      {.commands = {{"boom", [](Call&) { throw std::runtime_error("broke"); }},
                    {"typed", [](Call& call) { call.message().at("n").get<std::string>(); }}},
       .plugins = {{"p", [](std::string_view command, std::shared_ptr<Call> call) {
                      // resolve() is given JSON text rather than a plain string, so the inner
                      // quotes are needed for the payload to be "echo".
                      if (command == "echo") return call->resolve("\"echo\"");
                      // An int carries no message, so the reply is a bare "internal error" with
                      // nothing after it.
                      throw 7;
                    }}}});
  struct Case {
    const char* wire;
    const char* reply;
  };
  for (
      const auto& [wire, reply] : {
          Case{R"({"cmd":"boom","callback":1,"error":2})",
               R"({"id":2,"ok":false,"payload":"internal error: broke"})"},
          Case{
              R"({"cmd":"typed","callback":1,"error":2,"n":1})",
              R"({"id":2,"ok":false,"payload":"internal error: type must be string, but is number"})"},
          Case{R"({"cmd":"plugin:p|echo","callback":1,"error":2})",
               R"({"id":1,"ok":true,"payload":"echo"})"},
          Case{R"({"cmd":"plugin:p|other","callback":1,"error":2})",
               R"({"id":2,"ok":false,"payload":"internal error"})"},
          Case{R"({"cmd":"plugin:sqlite|open","callback":1,"error":2})",
               R"({"id":2,"ok":false,"payload":"plugin sqlite not found"})"},
      }) {
    std::vector<std::string> replies;
    // These handlers answer or throw inside dispatch, so there is nothing to wait for and no lock
    // is needed.
    router.dispatch(wire, [&](std::string text) { replies.push_back(std::move(text)); });
    // Comparing the whole vector also checks that there was exactly one reply, and comparing text
    // fixes the order of its members.
    EXPECT_EQ(replies, std::vector<std::string>{reply}) << wire;
  }
}

}  // namespace
}  // namespace yanhai
