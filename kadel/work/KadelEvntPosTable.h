// The work root's table of event positions by event number. Numbers are free to leave gaps, so
// the table keeps the entries it holds rather than a slot for every number below the highest:
// numbers close to what the table holds sit in a plain array, the few far beyond it in an
// ordered map. GetSize is the bound below which every number held lies (the next number to
// hand out), as the array the table replaces reported it; walking the numbers held goes through
// Next and Prev, never through every number below that bound.
#pragma once

#include <map>
#include <vector>

#include "platform/win32/Types.h"

class CKadelPos;

class CKadelEvntPosTable {
 public:
  CKadelEvntPosTable() = default;
  CKadelEvntPosTable(const CKadelEvntPosTable&) = delete;
  CKadelEvntPosTable& operator=(const CKadelEvntPosTable&) = delete;

  // One above the highest number the table may hold; entries at and above a smaller size go.
  int GetSize() const { return m_size; }
  void SetSize(int size);
  // The number of entries held.
  int GetCount() const { return m_count; }
  // The entry of a number, null for none or a number outside the table.
  CKadelPos* GetAt(int no) const {
    if (no < 0) return nullptr;
    const auto at = static_cast<size_t>(no);
    if (at < m_near.size()) return m_near[at];
    return m_far.empty() ? nullptr : FarAt(static_cast<DWORD>(no));
  }
  // Stores (or with null, drops) the entry of a number below GetSize().
  void SetAt(int no, CKadelPos* entry) {
    const auto at = static_cast<size_t>(no);
    if (no >= 0 && no < m_size && at < m_near.size()) {
      m_count += (entry ? 1 : 0) - (m_near[at] ? 1 : 0);
      m_near[at] = entry;
      return;
    }
    SetAtFar(no, entry);
  }
  // Whether the plain array has a slot for `no` and it is empty.
  bool IsFreeNear(DWORD no) const { return no < m_near.size() && !m_near[no]; }
  // Stores an entry in a slot IsFreeNear found, the size growing to take the number by steps of
  // two as the work root grows it.
  void SetFreeNear(DWORD no, CKadelPos* entry) {
    if (static_cast<int>(no) >= m_size) m_size += 2 * ((static_cast<int>(no) - m_size + 2) / 2);
    m_near[no] = entry;
    ++m_count;
  }
  // Room for the plain array to grow by `slots` without moving.
  void Reserve(size_t slots) {
    if (m_near.size() + slots > m_near.capacity()) m_near.reserve(m_near.size() + slots);
  }
  // Drops every entry without deleting it; the size becomes 0.
  void RemoveAll();

  // The lowest number held at or above `from`, the highest held at or below `from`; -1 for none.
  int Next(int from) const;
  int Prev(int from) const;

 private:
  CKadelPos* FarAt(DWORD no) const;
  // SetAt for a number beyond the plain array or the size.
  void SetAtFar(int no, CKadelPos* entry);
  // Numbers below this bound may take a slot of the plain array.
  size_t NearBound() const;
  void Widen(size_t slots);

  std::vector<CKadelPos*> m_near;
  std::map<DWORD, CKadelPos*> m_far;
  int m_size = 0;
  int m_count = 0;
};
