// The archive's table from written classes and objects to their indexes: open addressing on
// pointer keys, so a million objects cost no allocation per entry.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/win32/Types.h"

namespace zep::afx {
class PointerIndex {
 public:
  // The index stored for p, 0 when p is not in the table.
  DWORD Find(const void* p) const {
    if (m_slots.empty()) return 0;
    for (size_t i = Slot(p);; i = (i + 1) & m_mask) {
      if (m_slots[i].key == p) return m_slots[i].index;
      if (!m_slots[i].key) return 0;
    }
  }
  // Enters p (not null, not yet present) with a non-zero index.
  void Insert(const void* p, DWORD index) {
    if ((m_count + 1) * 4 > m_slots.size() * 3) Grow();
    size_t i = Slot(p);
    while (m_slots[i].key) i = (i + 1) & m_mask;
    m_slots[i] = {p, index};
    ++m_count;
  }
  void Reserve(size_t n) {
    while (n * 4 > m_slots.size() * 3) Grow();
  }

 private:
  struct Entry {
    const void* key;
    DWORD index;
  };
  size_t Slot(const void* p) const {
    uint64_t h = static_cast<uint64_t>(reinterpret_cast<uintptr_t>(p)) * 0x9E3779B97F4A7C15ull;
    return static_cast<size_t>(h >> 32) & m_mask;
  }
  void Grow() {
    std::vector<Entry> old;
    old.swap(m_slots);
    m_slots.assign(old.empty() ? 64 : old.size() * 2, Entry{nullptr, 0});
    m_mask = m_slots.size() - 1;
    m_count = 0;
    for (const Entry& e : old)
      if (e.key) Insert(e.key, e.index);
  }

  std::vector<Entry> m_slots;
  size_t m_mask = 0;
  size_t m_count = 0;
};
}  // namespace zep::afx
