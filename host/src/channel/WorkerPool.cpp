/*
 * Runs tasks on a fixed set of threads that share one queue, with the queue, its cost total and
 * the running count guarded by one mutex. submit() appends and wakes one worker, and run() takes
 * from the front and executes with the lock released. stop() discards what has not started, then
 * joins the threads.
 */
#include "channel/WorkerPool.h"

namespace yanhai {

WorkerPool::WorkerPool(std::size_t threads, Bounds bounds) : bounds_(bounds) {
  workers_.reserve(threads);
  for (std::size_t i = 0; i < threads; ++i) {
    workers_.emplace_back([this] { run(); });
  }
}

WorkerPool::~WorkerPool() { stop(); }

WorkerPool::Submitted WorkerPool::submit(std::function<void()> task, std::size_t cost) {
  {
    std::lock_guard lock(mutex_);
    if (stopping_) return Submitted::stopping;
    // With a cost bound of 64 and 60 queued, a task of 10 is refused; an empty queue takes even
    // one of 100.
    if (queue_.size() >= bounds_.tasks || (!queue_.empty() && queued_cost_ + cost > bounds_.cost)) {
      return Submitted::full;
    }
    queue_.push_back({std::move(task), cost});
    queued_cost_ += cost;
  }
  work_ready_.notify_one();
  return Submitted::accepted;
}

void WorkerPool::wait_idle() {
  std::unique_lock lock(mutex_);
  idle_.wait(lock, [this] { return queue_.empty() && running_ == 0; });
}

bool WorkerPool::busy() {
  std::lock_guard lock(mutex_);
  return !queue_.empty() || running_ != 0;
}

void WorkerPool::stop() {
  std::deque<Waiting> dropped;
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
    dropped.swap(queue_);
    queued_cost_ = 0;
  }
  work_ready_.notify_all();
  for (auto& worker : workers_) {
    if (worker.joinable()) worker.join();
  }
  idle_.notify_all();
  // `dropped` goes here, outside the lock: a task's captures may be arbitrary.
}

void WorkerPool::run() {
  for (;;) {
    std::function<void()> task;
    {
      std::unique_lock lock(mutex_);
      work_ready_.wait(lock, [this] { return stopping_ || !queue_.empty(); });
      if (stopping_) return;
      task = std::move(queue_.front().task);
      queued_cost_ -= queue_.front().cost;
      queue_.pop_front();
      // Counted under the lock that dequeues it, so busy() never misses a task between the two
      // states.
      ++running_;
    }
    task();  // tasks catch their own failures; see CommandRouter
    task = nullptr;
    {
      std::lock_guard lock(mutex_);
      --running_;
      if (queue_.empty() && running_ == 0) idle_.notify_all();
    }
  }
}

}  // namespace yanhai
