#pragma once
// The list's rows in one array with a movable hole: an edit removes a row and files it again
// near where it was, so the hole follows the edits and only the rows between two edits move,
// never the whole tail of a large block.
#include <algorithm>
#include <compare>
#include <cstddef>
#include <iterator>
#include <vector>

template <typename T>
class GapVector {
 public:
  template <typename Owner, typename Value>
  class Iter {
   public:
    using iterator_category = std::random_access_iterator_tag;
    using value_type = T;
    using difference_type = std::ptrdiff_t;
    using pointer = Value*;
    using reference = Value&;
    Iter() = default;
    Iter(Owner* owner, size_t index) : m_owner(owner), m_index(index) {}
    reference operator*() const { return (*m_owner)[m_index]; }
    pointer operator->() const { return &(*m_owner)[m_index]; }
    reference operator[](difference_type n) const { return (*m_owner)[m_index + static_cast<size_t>(n)]; }
    Iter& operator++() { ++m_index; return *this; }
    Iter operator++(int) { Iter old = *this; ++m_index; return old; }
    Iter& operator--() { --m_index; return *this; }
    Iter operator--(int) { Iter old = *this; --m_index; return old; }
    Iter& operator+=(difference_type n) { m_index = static_cast<size_t>(static_cast<difference_type>(m_index) + n); return *this; }
    Iter& operator-=(difference_type n) { return *this += -n; }
    friend Iter operator+(Iter it, difference_type n) { return it += n; }
    friend Iter operator+(difference_type n, Iter it) { return it += n; }
    friend Iter operator-(Iter it, difference_type n) { return it -= n; }
    friend difference_type operator-(const Iter& a, const Iter& b) {
      return static_cast<difference_type>(a.m_index) - static_cast<difference_type>(b.m_index);
    }
    friend bool operator==(const Iter& a, const Iter& b) { return a.m_index == b.m_index; }
    friend auto operator<=>(const Iter& a, const Iter& b) { return a.m_index <=> b.m_index; }
    size_t Index() const { return m_index; }

   private:
    Owner* m_owner = nullptr;
    size_t m_index = 0;
  };
  using iterator = Iter<GapVector, T>;
  using const_iterator = Iter<const GapVector, const T>;

  size_t size() const { return m_data.size() - (m_gapEnd - m_gapBegin); }
  bool empty() const { return size() == 0; }
  T& operator[](size_t i) { return m_data[i < m_gapBegin ? i : i + (m_gapEnd - m_gapBegin)].value; }
  const T& operator[](size_t i) const { return m_data[i < m_gapBegin ? i : i + (m_gapEnd - m_gapBegin)].value; }
  iterator begin() { return {this, 0}; }
  iterator end() { return {this, size()}; }
  const_iterator begin() const { return {this, 0}; }
  const_iterator end() const { return {this, size()}; }

  void clear() {
    m_data.clear();
    m_gapBegin = m_gapEnd = 0;
  }
  // A row after the last: the hole moves to the end first, as it stays while a block's rows are
  // filed in order.
  void push_back(const T& value) { EndSlot() = value; }
  // The same, the row made in its place from its fields: a copy of one made beside it would be
  // read back whole while its fields are still being stored.
  template <typename... Fields>
  void emplace_back(Fields... fields) {
    EndSlot() = T{fields...};
  }
  iterator insert(iterator at, const T& value) {
    const size_t i = at.Index();
    if (m_gapBegin == m_gapEnd) Grow();
    MoveGap(i);
    m_data[m_gapBegin++].value = value;
    return {this, i};
  }
  iterator erase(iterator at) {
    const size_t i = at.Index();
    MoveGap(i);
    ++m_gapEnd;
    return {this, i};
  }

 private:
  // The hole starts at row i.
  void MoveGap(size_t i) {
    if (m_gapBegin == m_gapEnd) {
      m_gapBegin = m_gapEnd = i;
      return;
    }
    if (i < m_gapBegin) {
      std::move_backward(m_data.begin() + static_cast<std::ptrdiff_t>(i), m_data.begin() + static_cast<std::ptrdiff_t>(m_gapBegin),
                         m_data.begin() + static_cast<std::ptrdiff_t>(m_gapEnd));
    } else if (i > m_gapBegin) {
      const size_t n = i - m_gapBegin;
      std::move(m_data.begin() + static_cast<std::ptrdiff_t>(m_gapEnd), m_data.begin() + static_cast<std::ptrdiff_t>(m_gapEnd + n),
                m_data.begin() + static_cast<std::ptrdiff_t>(m_gapBegin));
    }
    m_gapEnd = i + (m_gapEnd - m_gapBegin);
    m_gapBegin = i;
  }
  // The place after the last row, taken.
  T& EndSlot() {
    if (m_gapBegin == m_gapEnd) Grow();
    else if (m_gapEnd != m_data.size()) MoveGap(size());
    return m_data[m_gapBegin++].value;
  }
  // A new hole at the end, as large as the rows (doubling, as a vector grows).
  void Grow() {
    MoveGap(size());
    const size_t extra = std::max<size_t>(m_data.size(), 16);
    m_data.resize(m_data.size() + extra);
    m_gapEnd = m_data.size();
  }

  // A place of the array. The hole is never read, so growing it leaves its places as they come
  // (a plain row is not zeroed first, only written when a row is filed there).
  struct Slot {
    T value;
    Slot() {}  // NOLINT: no value-initialisation on purpose
  };
  std::vector<Slot> m_data;
  size_t m_gapBegin = 0, m_gapEnd = 0;
};
