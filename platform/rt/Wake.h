// A wake-up word for one waiting thread, given from any thread, a real-time one included: giving
// it is an atomic increment, and a futex wake only while a waiter has said it waits (no lock, no
// allocation, no kernel handle, and no system call when nobody waits). The waiter notes the
// word's value before it looks at what it waits for, and sleeps only while the word still holds
// that value, so a wake-up given after its look is never lost: a giver that sees no waiter came
// before the waiter said so, and the waiter's sleep then finds the word changed.
#pragma once

#include <linux/futex.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <climits>
#include <cstdint>
#include <ctime>

namespace zep::rt {

class WakeWord {
 public:
  // The value to pass to WaitUntil, read before looking at the state waited for.
  uint32_t Seen() const { return m_word.load(std::memory_order_acquire); }

  void Wake() {
    m_word.fetch_add(1, std::memory_order_seq_cst);
    if (m_waiters.load(std::memory_order_seq_cst) > 0)
      syscall(SYS_futex, &m_word, FUTEX_WAKE_PRIVATE, INT_MAX, nullptr, nullptr, 0);
  }

  // Sleeps while the word holds `seen`, until woken or until `deadlineNs` of the monotonic clock
  // (0: no limit); it may return early, so the caller looks again.
  void WaitUntil(uint32_t seen, int64_t deadlineNs) {
    timespec at{static_cast<time_t>(deadlineNs / 1000000000), static_cast<long>(deadlineNs % 1000000000)};
    m_waiters.fetch_add(1, std::memory_order_seq_cst);
    syscall(SYS_futex, &m_word, FUTEX_WAIT_BITSET_PRIVATE, seen, deadlineNs > 0 ? &at : nullptr, nullptr,
            FUTEX_BITSET_MATCH_ANY);
    m_waiters.fetch_sub(1, std::memory_order_relaxed);
  }

 private:
  std::atomic<uint32_t> m_word{0};
  std::atomic<int> m_waiters{0};  // threads between saying they wait and waking
};

}  // namespace zep::rt
