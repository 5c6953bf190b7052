// A lock granted strictly in the order its tickets were drawn: a command that arrived first
// gets the lock first, however the threads that wait for it are scheduled.
//
//   TicketLock lock;
//   auto ticket = lock.draw();          // a place in the line, taken when the command arrives
//   ...                                 // later, on any thread:
//   lock.acquire(std::move(ticket));    // blocks until every earlier ticket is done
//   lock.release();
//
// A ticket dropped without being used gives up its place, so the line never stalls on it.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <set>

namespace yanhai {

class TicketLock {
 public:
  class Ticket {
   public:
    // No place yet: acquire draws one.
    Ticket() = default;
    Ticket(Ticket&& other) noexcept : lock_(other.lock_), number_(other.number_) {
      other.lock_ = nullptr;
    }
    Ticket& operator=(Ticket&& other) noexcept;
    Ticket(const Ticket&) = delete;
    Ticket& operator=(const Ticket&) = delete;
    ~Ticket();

   private:
    friend class TicketLock;
    Ticket(TicketLock* lock, std::uint64_t number) : lock_(lock), number_(number) {}
    TicketLock* lock_ = nullptr;
    std::uint64_t number_ = 0;
  };

  TicketLock() = default;
  TicketLock(const TicketLock&) = delete;
  TicketLock& operator=(const TicketLock&) = delete;

  // Takes the next place in the line.
  Ticket draw();
  // Blocks until `ticket` is first in line, then holds the lock. An empty ticket draws one.
  // A ticket of another lock is a programming error.
  void acquire(Ticket ticket);
  // Passes the lock to the next ticket in line.
  void release();

 private:
  void advance();  // with mutex_ held

  std::mutex mutex_;
  std::condition_variable turn_;
  std::uint64_t next_ = 0;     // the number the next draw gets
  std::uint64_t serving_ = 0;  // the number whose turn it is
  std::set<std::uint64_t> given_up_;
};

}  // namespace yanhai
