/*
 * Serves numbered tickets in order: draw hands out next_, acquire waits until serving_ reaches its
 * number, and release moves serving_ on. mutex_ guards both counters and given_up_.
 */
#include "bridge/TicketLock.h"

#include <utility>

namespace yanhai {

TicketLock::Ticket& TicketLock::Ticket::operator=(Ticket&& other) noexcept {
  if (this != &other) {
    Ticket dropped(std::move(*this));
    lock_ = std::exchange(other.lock_, nullptr);
    number_ = other.number_;
  }
  return *this;
}

TicketLock::Ticket::~Ticket() {
  if (lock_ == nullptr) return;
  std::lock_guard guard(lock_->mutex_);
  if (number_ == lock_->serving_) {
    lock_->advance();
  } else {
    // Its turn is still to come, so advance must skip it: with 4 given up, a release at 3 goes on
    // to 5.
    lock_->given_up_.insert(number_);
  }
}

TicketLock::Ticket TicketLock::draw() {
  std::lock_guard guard(mutex_);
  return Ticket(this, next_++);
}

void TicketLock::acquire(Ticket ticket) {
  if (ticket.lock_ == nullptr) ticket = draw();
  std::unique_lock guard(mutex_);
  const std::uint64_t number = ticket.number_;
  ticket.lock_ = nullptr;  // used: from here its turn ends with release()
  turn_.wait(guard, [&] { return serving_ == number; });
}

void TicketLock::release() {
  std::lock_guard guard(mutex_);
  advance();
}

void TicketLock::advance() {
  ++serving_;
  while (given_up_.erase(serving_) != 0) ++serving_;
  // Each waiter wants a different number, so waking just one could wake the wrong one.
  turn_.notify_all();
}

}  // namespace yanhai
