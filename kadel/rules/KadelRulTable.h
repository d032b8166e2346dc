// A numbered table of owned objects: index = the object's number, null where nothing is
// declared. Storing grows the table in steps of five and refuses an occupied number.
#pragma once

#include <vector>

template <class T>
class CKadelRulTable {
 public:
  explicit CKadelRulTable(size_t initial = 20) : m_items(initial, nullptr) {}
  CKadelRulTable(const CKadelRulTable&) = delete;
  ~CKadelRulTable() { Clear(); }

  T* At(long n) const { return n >= 0 && static_cast<size_t>(n) < m_items.size() ? m_items[n] : nullptr; }
  // 1 stored (the table owns it), 0 when number n is taken.
  int Set(unsigned long n, T* item) {
    if (n >= m_items.size()) m_items.resize(m_items.size() + 5 * ((n + 1 - m_items.size() + 4) / 5), nullptr);
    if (m_items[n]) return 0;
    m_items[n] = item;
    return 1;
  }
  // Deletes every object and shrinks the table to nothing.
  void Clear() {
    for (T* item : m_items) delete item;
    m_items.clear();
  }
  void Reset(size_t initial = 20) {
    Clear();
    m_items.assign(initial, nullptr);
  }
  size_t Size() const { return m_items.size(); }
  template <class F>
  void ForEach(F f) const {
    for (T* item : m_items)
      if (item) f(item);
  }

 private:
  std::vector<T*> m_items;
};
