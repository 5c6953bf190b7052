// Hands replies from any thread to the UI thread of one web view.
//
//   ReplyQueue replies([hwnd] { PostMessageW(hwnd, kRepliesWaiting, 0, 0); });
//   router.dispatch(wire, replies.sink());     // the sink may run on a worker thread
//   ...on the UI thread, when woken:
//   for (std::string& reply : replies.take()) post_to_page(reply);
//
// wake runs on the thread that queued a reply, once each time the queue turns non-empty, so a
// burst of replies costs one wake-up. After close() nothing more is queued and nothing wakes:
// replies of commands still running when the window goes are dropped.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "channel/Call.h"

namespace yanhai {

class ReplyQueue {
 public:
  explicit ReplyQueue(std::function<void()> wake);
  ~ReplyQueue();
  ReplyQueue(const ReplyQueue&) = delete;
  ReplyQueue& operator=(const ReplyQueue&) = delete;

  // A sink for one command's reply; it stays safe to call after the queue is gone.
  ReplySink sink() const;

  // Every reply queued so far, in the order queued; the queue is empty afterwards.
  std::vector<std::string> take();

  void close();

 private:
  struct State;
  std::shared_ptr<State> state_;
};

}  // namespace yanhai
