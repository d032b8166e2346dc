// A single-producer, single-consumer ring of fixed size: pushing and popping take no lock and
// allocate nothing, so either side may be the device callback.
#pragma once

#include <atomic>
#include <cstddef>
#include <utility>
#include <vector>

namespace zep::transport {

template <class T>
class FixedRing {
 public:
  explicit FixedRing(size_t capacity) : m_items(capacity) {}
  // false when full; the item is then left as it was.
  bool Push(T&& item) {
    const size_t tail = m_tail.load(std::memory_order_relaxed);
    if (tail - m_head.load(std::memory_order_acquire) >= m_items.size()) return false;
    m_items[tail % m_items.size()] = std::move(item);
    m_tail.store(tail + 1, std::memory_order_release);
    return true;
  }
  bool Pop(T* out) {
    const size_t head = m_head.load(std::memory_order_relaxed);
    if (head == m_tail.load(std::memory_order_acquire)) return false;
    *out = std::move(m_items[head % m_items.size()]);
    m_head.store(head + 1, std::memory_order_release);
    return true;
  }
  size_t Size() const { return m_tail.load(std::memory_order_acquire) - m_head.load(std::memory_order_acquire); }

 private:
  std::vector<T> m_items;
  std::atomic<size_t> m_head{0}, m_tail{0};
};

}  // namespace zep::transport
