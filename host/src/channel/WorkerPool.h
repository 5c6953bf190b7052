// A fixed set of worker threads running submitted tasks in submission order.
//
//   WorkerPool pool(4);
//   pool.submit([] { slow_work(); });
//   pool.wait_idle();     // every submitted task has finished
//
// stop() drops the tasks not yet started and joins the workers after the running ones end.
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
  explicit WorkerPool(std::size_t threads);
  WorkerPool(const WorkerPool&) = delete;
  WorkerPool& operator=(const WorkerPool&) = delete;
  ~WorkerPool();

  // Queues `task`; returns false (and drops it) once the pool is stopping.
  bool submit(std::function<void()> task);

  // Blocks until no task is queued or running.
  void wait_idle();

  // Drops queued tasks, lets running ones finish and joins the workers. Idempotent.
  void stop();

  // True while a task runs or waits to run.
  bool busy();

 private:
  void run(std::stop_token stop);

  std::mutex mutex_;
  std::condition_variable_any work_ready_;
  std::condition_variable idle_;
  std::deque<std::function<void()>> queue_;
  std::size_t running_ = 0;
  bool stopping_ = false;
  std::vector<std::jthread> workers_;  // last: joined before the rest goes
};

}  // namespace yanhai
