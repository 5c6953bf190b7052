#include "shell/win/portable/ReplyQueue.h"

#include <mutex>
#include <utility>

namespace yanhai {

struct ReplyQueue::State {
  std::mutex mutex;
  std::vector<std::string> replies;
  bool closed = false;
  std::function<void()> wake;

  void push(std::string reply) {
    {
      std::lock_guard lock(mutex);
      if (closed) return;
      replies.push_back(std::move(reply));
      if (replies.size() > 1) return;  // a wake-up is already on its way
    }
    // Outside the lock: the UI thread may be taking replies at this moment.
    wake();
  }
};

ReplyQueue::ReplyQueue(std::function<void()> wake) : state_(std::make_shared<State>()) {
  state_->wake = std::move(wake);
}

ReplyQueue::~ReplyQueue() { close(); }

ReplySink ReplyQueue::sink() const {
  return [state = state_](std::string reply) { state->push(std::move(reply)); };
}

std::vector<std::string> ReplyQueue::take() {
  std::lock_guard lock(state_->mutex);
  return std::exchange(state_->replies, {});
}

void ReplyQueue::close() {
  std::lock_guard lock(state_->mutex);
  state_->closed = true;
  state_->replies.clear();
}

}  // namespace yanhai
