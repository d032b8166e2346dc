// A shared object published to other threads: readers take a counted copy, a writer replaces
// it. A short spin lock with acquire on taking and release on leaving orders every access, so
// the thread sanitizer can check it (the library's atomic shared_ptr leaves the reader's side
// relaxed). The lock is held for a reference-count step only. The replaced object is kept by
// the writer until no reader holds it and freed by a later writer's store, so a reader (the
// streaming thread's time requests among them) never frees it.
#pragma once

#include <atomic>
#include <memory>

#include "platform/rt/Retired.h"

namespace zep::song {

template <class T>
class Published {
 public:
  Published() = default;
  Published(const Published&) = delete;
  Published& operator=(const Published&) = delete;

  std::shared_ptr<T> load() const {
    Lock();
    std::shared_ptr<T> copy = m_value;
    Unlock();
    return copy;
  }
  // Calls `look` with the object under the lock, for a short look that needs no counted copy
  // (a writer waits for it meanwhile); what it returns.
  template <class Look>
  decltype(auto) read(Look&& look) const {
    struct Held {
      const Published& p;
      ~Held() { p.Unlock(); }
    };
    Lock();
    const Held held{*this};
    return look(*m_value);
  }
  void store(std::shared_ptr<T> value) {
    Lock();
    m_value.swap(value);
    Unlock();
    m_retired.Retire(std::move(value));
  }

 private:
  void Lock() const {
    while (m_busy.exchange(true, std::memory_order_acquire))
      while (m_busy.load(std::memory_order_relaxed)) {
      }
  }
  void Unlock() const { m_busy.store(false, std::memory_order_release); }

  mutable std::atomic<bool> m_busy{false};
  std::shared_ptr<T> m_value;
  zep::rt::RetiredObjects<T> m_retired;
};

}  // namespace zep::song
