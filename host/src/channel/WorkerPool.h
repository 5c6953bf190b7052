// A fixed set of worker threads running submitted tasks in submission order, with a bounded
// line of tasks waiting to start.
//
//   WorkerPool pool(4, {.tasks = 256, .cost = 64 << 20});
//   pool.submit([] { slow_work(); }, message.size());   // Submitted::accepted
//   pool.wait_idle();     // every submitted task has finished
//
// A task beyond either bound is refused at once rather than queued: what waits is held in
// memory, and a caller that sends faster than the work drains must hear so. stop() drops the
// tasks not yet started and joins the workers after the running ones end.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace yanhai {

class WorkerPool {
 public:
  // How much may wait to start: a number of tasks, and the sum of their costs (a measure the
  // caller chooses, such as bytes held).
  struct Bounds {
    std::size_t tasks;
    std::size_t cost;
  };
  enum class Submitted { accepted, full, stopping };

  WorkerPool(std::size_t threads, Bounds bounds);
  WorkerPool(const WorkerPool&) = delete;
  WorkerPool& operator=(const WorkerPool&) = delete;
  ~WorkerPool();

  // Queues `task`, which holds `cost` until it starts; drops it when the line is full or the
  // pool is stopping. A task whose cost alone exceeds the bound is accepted into an empty line.
  Submitted submit(std::function<void()> task, std::size_t cost = 0);

  // Blocks until no task is queued or running.
  void wait_idle();

  // Drops queued tasks, lets running ones finish and joins the workers. Idempotent.
  void stop();

  // True while a task runs or waits to run.
  bool busy();

 private:
  void run();

  std::mutex mutex_;
  // A plain condition variable and a flag under mutex_, not a stop token: with MinGW's threads,
  // a worker waiting on condition_variable_any with a stop token sometimes missed the stop and
  // kept the program from ending.
  std::condition_variable work_ready_;
  std::condition_variable idle_;
  struct Waiting {
    std::function<void()> task;
    std::size_t cost;
  };
  const Bounds bounds_;
  std::deque<Waiting> queue_;
  std::size_t queued_cost_ = 0;
  std::size_t running_ = 0;
  bool stopping_ = false;
  std::vector<std::thread> workers_;  // last: joined (by the destructor) before the rest goes
};

}  // namespace yanhai
