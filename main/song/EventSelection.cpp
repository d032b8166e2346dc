#include "main/song/EventSelection.h"

#include <algorithm>

void CEventSelection::Set(const CPosObj& entry) {
  if (!IsLive(entry.event)) return;
  if (CPosObj* there = Find(entry.event)) {
    *there = entry;
    return;
  }
  // At most half the slots hold an entry or a removed one, so every probe ends soon.
  if ((m_used + m_removed + 1) * 2 > m_slots.size())
    Rehash(m_used * 4 + 4 > m_slots.size() ? std::max<size_t>(16, m_slots.size() * 2) : m_slots.size());
  const size_t mask = m_slots.size() - 1;
  size_t i = Home(entry.event) & mask;
  for (size_t step = 1; IsLive(m_slots[i].event); ++step) i = (i + step) & mask;
  if (m_slots[i].event) --m_removed;
  m_slots[i] = entry;
  ++m_used;
}

bool CEventSelection::Erase(POSITION event) {
  const size_t i = Lookup(event);
  if (i == kNone) return false;
  m_slots[i] = {nullptr, nullptr, Removed()};
  --m_used;
  ++m_removed;
  return true;
}

void CEventSelection::Clear() {
  std::vector<CPosObj>().swap(m_slots);
  m_used = m_removed = 0;
}

void CEventSelection::Rehash(size_t size) {
  std::vector<CPosObj> old(size);
  old.swap(m_slots);
  m_used = m_removed = 0;
  const size_t mask = m_slots.size() - 1;
  for (const CPosObj& s : old) {
    if (!IsLive(s.event)) continue;
    size_t i = Home(s.event) & mask;
    for (size_t step = 1; m_slots[i].event; ++step) i = (i + step) & mask;
    m_slots[i] = s;
    ++m_used;
  }
}
