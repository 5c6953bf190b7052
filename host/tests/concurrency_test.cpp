// Overlapping calls from several threads, and shutdown while work runs. ./test runs these
// under ThreadSanitizer as well.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <map>
#include <mutex>
#include <nlohmann/json.hpp>
#include <thread>
#include <vector>

#include "channel/WorkerPool.h"
#include "support/CommandHost.h"
#include "support/TempDir.h"

namespace yanhai {
namespace {

using nlohmann::json;
using Submitted = WorkerPool::Submitted;

constexpr WorkerPool::Bounds kRoomy{.tasks = 1000, .cost = 1000};

TEST(WorkerPool, RunsEveryTaskAndWaitsForThem) {
  WorkerPool pool(3, kRoomy);
  std::atomic<int> sum = 0;
  for (int i = 1; i <= 100; ++i)
    ASSERT_EQ(pool.submit([&sum, i] { sum += i; }), Submitted::accepted);
  pool.wait_idle();
  EXPECT_EQ(sum, 5050);
  EXPECT_FALSE(pool.busy());
}

TEST(WorkerPool, StopDropsQueuedTasksAndRefusesNewOnes) {
  WorkerPool pool(1, kRoomy);
  std::mutex gate;
  std::unique_lock closed(gate);
  std::atomic<int> ran = 0;
  std::atomic<bool> started = false;
  pool.submit([&] {
    started = true;
    std::lock_guard wait(gate);  // holds the only worker until the gate opens
    ++ran;
  });
  while (!started) std::this_thread::yield();
  for (int i = 0; i < 10; ++i) pool.submit([&] { ++ran; });
  std::thread stopper([&] { pool.stop(); });
  // The queued ten are dropped before the running one can finish. A full line is no sign that
  // the stop has begun (a slow thread start lets the line fill first): wait for the refusal.
  while (pool.submit([] {}) != Submitted::stopping) std::this_thread::yield();
  closed.unlock();
  stopper.join();
  EXPECT_EQ(ran, 1);
  EXPECT_EQ(pool.submit([&] { ++ran; }), Submitted::stopping);
}

// Workers waiting for work, just started or just done with a task, all hear the stop: the
// program's end once hung under Wine on a worker that missed it. Many rounds, because a missed
// wake-up is a race.
TEST(WorkerPool, EveryStopEndsItsWorkers) {
  for (int round = 0; round < 300; ++round) {
    WorkerPool pool(4, kRoomy);
    std::atomic<int> ran = 0;
    for (int i = 0; i < round % 5; ++i) pool.submit([&ran] { ++ran; });
    const bool drained = round % 2 == 0;
    if (drained) pool.wait_idle();
    pool.stop();  // returns only once every worker has ended
    if (drained) {
      EXPECT_EQ(ran, round % 5);
    }
  }
}

// The line of waiting tasks is bounded by count and by cost; a refused task is dropped at once,
// and room comes back as tasks start.
TEST(WorkerPool, RefusesTasksBeyondItsBoundsAndTakesThemAgainOnceTheLineDrains) {
  WorkerPool pool(1, {.tasks = 3, .cost = 10});
  std::mutex gate;
  std::atomic<bool> started = false;
  std::atomic<int> ran = 0;
  const auto hold_the_worker = [&] {
    started = false;
    pool.submit([&] {
      started = true;
      std::lock_guard wait(gate);
    });
    while (!started) std::this_thread::yield();
  };
  const auto count = [&] { ++ran; };

  std::unique_lock closed(gate);
  hold_the_worker();
  EXPECT_EQ(pool.submit(count, 100), Submitted::accepted);  // alone in the line: always taken
  EXPECT_EQ(pool.submit(count, 1), Submitted::full);        // 100 + 1 > 10
  closed.unlock();
  pool.wait_idle();
  EXPECT_EQ(ran, 1);

  closed.lock();
  hold_the_worker();
  for (int i = 0; i < 3; ++i) EXPECT_EQ(pool.submit(count, 1), Submitted::accepted);
  EXPECT_EQ(pool.submit(count, 1), Submitted::full);  // a fourth waiting task
  closed.unlock();
  pool.wait_idle();
  EXPECT_EQ(ran, 4);
  EXPECT_EQ(pool.submit(count, 1), Submitted::accepted);
  pool.wait_idle();
  EXPECT_EQ(ran, 5);
}

class Replies {
 public:
  ReplySink sink() {
    return [this](std::string reply) {
      std::lock_guard lock(mutex_);
      replies_.push_back(std::move(reply));
    };
  }
  std::vector<std::string> take() {
    std::lock_guard lock(mutex_);
    return std::move(replies_);
  }

 private:
  std::mutex mutex_;
  std::vector<std::string> replies_;
};

// Many threads dispatch overlapping selects on two databases, with opens and greets between
// them: every call is answered exactly once, on its own identifier, with its own payload.
TEST(RouterConcurrency, OverlappingCallsAreEachAnsweredOnceWithTheirOwnPayload) {
  test::TempDir dir;
  test::WorkingDirectory cwd(dir.path());
  test::CommandHost host;
  Replies replies;
  for (const char* path : {"./a.db", "./b.db"}) {
    host.dispatch(
        json{{"cmd", "plugin:sqlite|open"}, {"callback", 0}, {"error", 0}, {"path", path}}.dump(),
        replies.sink());
  }
  host.wait_idle();
  ASSERT_EQ(replies.take().size(), 2u);

  constexpr int kThreads = 6;
  constexpr int kCalls = 150;
  std::vector<std::jthread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&, t] {
      for (int i = 0; i < kCalls; ++i) {
        const int n = t * kCalls + i;
        json message = {{"callback", 2 * n + 100}, {"error", 2 * n + 101}};
        if (i % 10 == 0) {
          message.update({{"cmd", "greet"}, {"name", std::to_string(n)}});
        } else if (i % 10 == 1) {
          message.update({{"cmd", "plugin:sqlite|open"}, {"path", n % 2 ? "./a.db" : "./b.db"}});
        } else {
          message.update({{"cmd", "plugin:sqlite|select"},
                          {"path", n % 2 ? "./a.db" : "./b.db"},
                          {"sql", "select ? as n, ? as t"},
                          {"values", {n, std::string(n % 50, 'x')}}});
        }
        host.dispatch(message.dump(), replies.sink());
      }
    });
  }
  threads.clear();
  host.wait_idle();

  std::map<long, json> by_id;
  for (const auto& text : replies.take()) {
    const auto reply = json::parse(text);
    EXPECT_TRUE(by_id.emplace(reply["id"].get<long>(), reply).second) << "answered twice: " << text;
  }
  ASSERT_EQ(by_id.size(), static_cast<std::size_t>(kThreads * kCalls));
  for (int n = 0; n < kThreads * kCalls; ++n) {
    const auto it = by_id.find(2 * n + 100);
    ASSERT_NE(it, by_id.end()) << "no success reply for call " << n;
    const json& payload = it->second["payload"];
    if (n % kCalls % 10 == 0) {
      EXPECT_NE(payload.get<std::string>().find(std::to_string(n)), std::string::npos);
    } else if (n % kCalls % 10 == 1) {
      EXPECT_EQ(payload, nullptr);
    } else {
      EXPECT_EQ(payload, json::parse("[{\"n\":" + std::to_string(n) + ",\"t\":\"" +
                                     std::string(n % 50, 'x') + "\"}]"));
    }
  }
}

// Commands get the registry in the order they were sent: while a long command holds it, quick
// ones sent after it run one after the other in their own order, none overtaking another.
TEST(RouterConcurrency, CommandsRunInTheOrderTheyWereSent) {
  test::TempDir dir;
  test::WorkingDirectory cwd(dir.path());
  test::CommandHost router;
  Replies replies;
  const auto send = [&](json message) {
    message.update({{"callback", 1}, {"error", 2}});
    router.dispatch(message.dump(), replies.sink());
  };
  send({{"cmd", "plugin:sqlite|open"}, {"path", "./log.db"}});
  send({{"cmd", "plugin:sqlite|execute"}, {"path", "./log.db"}, {"sql", "create table log(n)"}});
  router.wait_idle();
  ASSERT_EQ(replies.take(), std::vector<std::string>(2, R"({"id":1,"ok":true,"payload":null})"));

  // A second or so of counting, then the first entry of the log.
  send({{"cmd", "plugin:sqlite|execute"},
        {"path", "./log.db"},
        {"sql",
         "insert into log select 0 from (with recursive c(x) as (select 1 union all select x + 1 "
         "from c where x < 2000000) select count(*) from c)"}});
  constexpr int kQuick = 12;
  for (int n = 1; n <= kQuick; ++n) {
    send({{"cmd", "plugin:sqlite|execute2"},
          {"path", "./log.db"},
          {"sql", "insert into log values (?)"},
          {"values", {n}}});
  }
  router.wait_idle();
  for (const auto& reply : replies.take()) EXPECT_EQ(json::parse(reply)["ok"], true) << reply;

  json expected = json::array();
  for (int n = 0; n <= kQuick; ++n) expected.push_back({{"n", n}});
  send({{"cmd", "plugin:sqlite|select"},
        {"path", "./log.db"},
        {"sql", "select n from log order by rowid"},
        {"values", json::array()}});
  router.wait_idle();
  const auto last = replies.take();
  ASSERT_EQ(last.size(), 1u);
  EXPECT_EQ(json::parse(last[0])["payload"], expected);
}

// Shutdown interrupts a query that would never end on its own, and its reply is dropped.
TEST(RouterConcurrency, ShutdownInterruptsRunningWorkAndDropsItsReply) {
  test::TempDir dir;
  test::WorkingDirectory cwd(dir.path());
  Replies replies;
  test::CommandHost host;
  host.dispatch(R"({"cmd":"plugin:sqlite|open","callback":1,"error":2,"path":":memory:"})",
                replies.sink());
  host.wait_idle();
  ASSERT_EQ(replies.take().size(), 1u);

  const std::string endless =
      R"({"cmd":"plugin:sqlite|select","callback":3,"error":4,"path":":memory:",)"
      R"("sql":"with recursive c(x) as (select 1 union all select x + 1 from c) )"
      R"(select count(*) as n from c","values":[]})";
  host.dispatch(endless, replies.sink());
  host.dispatch(endless, replies.sink());  // waits behind the first; must not answer either
  // Not a timing check: either way no reply may come, but this lets the first query start, so
  // that the interrupt is what ends it.
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  host.shutdown();  // returns only once the workers have stopped
  EXPECT_TRUE(replies.take().empty());
}

}  // namespace
}  // namespace yanhai
