#include "main/song/EventSelection.h"

#include <algorithm>

void CEventSelection::Set(const CPosObj& entry) {
  if (!IsLive(entry.event)) return;
  if (CPosObj* there = Find(entry.event)) {
    *there = entry;
    return;
  }
  // At most half the slots hold an entry or a removed one, so every probe ends soon.
  if ((m_used + m_removed + 1) * 2 > m_keys.size())
    Rehash(m_used * 4 + 4 > m_keys.size() ? std::max<size_t>(16, m_keys.size() * 2) : m_keys.size());
  const size_t mask = m_keys.size() - 1;
  size_t i = Home(entry.event) & mask;
  for (size_t step = 1; IsLive(m_keys[i]); ++step) i = Probe(i, step, mask);
  if (m_keys[i]) --m_removed;
  m_keys[i] = entry.event;
  m_entries[i] = entry;
  ++m_used;
}

bool CEventSelection::Erase(POSITION event) {
  const size_t i = Lookup(event);
  if (i == kNone) return false;
  m_keys[i] = Removed();
  --m_used;
  ++m_removed;
  return true;
}

void CEventSelection::Clear() {
  std::vector<POSITION>().swap(m_keys);
  std::vector<CPosObj>().swap(m_entries);
  m_used = m_removed = 0;
}

void CEventSelection::Rehash(size_t size) {
  std::vector<POSITION> oldKeys(size);
  std::vector<CPosObj> oldEntries(size);
  oldKeys.swap(m_keys);
  oldEntries.swap(m_entries);
  m_used = m_removed = 0;
  const size_t mask = size - 1;
  for (size_t o = 0; o < oldKeys.size(); ++o) {
    if (!IsLive(oldKeys[o])) continue;
    size_t i = Home(oldKeys[o]) & mask;
    for (size_t step = 1; m_keys[i]; ++step) i = Probe(i, step, mask);
    m_keys[i] = oldKeys[o];
    m_entries[i] = oldEntries[o];
    ++m_used;
  }
}
