/*
 * Keeps entries in an open table keyed by event: Set overwrites the event's entry or claims a free
 * slot, Erase leaves a marker, and Rehash rebuilds the table without markers. Rehash moves the
 * entries, so a pointer from Find may not outlast the next Set.
 */
#include "main/song/EventSelection.h"

#include <algorithm>
#include <cstring>
#include <new>

void CEventSelection::Set(const CPosObj& entry) {
  if (!IsLive(entry.event)) return;
  if (CPosObj* there = Find(entry.event)) {
    *there = entry;
    return;
  }
  // At most half the slots hold an entry or a removed one, so every probe ends soon.
  if ((m_used + m_removed + 1) * 2 > m_size)
    Rehash(m_used * 4 + 4 > m_size ? std::max<size_t>(16, m_size * 2) : m_size);
  const size_t mask = m_size - 1;
  size_t i = Home(entry.event) & mask;
  // Find has ruled out a duplicate, so the first slot without a live key will do, even a removed
  // one.
  for (size_t step = 1; IsLive(m_keys[i]); ++step) i = Probe(i, step, mask);
  if (m_keys[i]) --m_removed;
  m_keys[i] = entry.event;
  m_entries[i] = entry;
  ++m_used;
}

bool CEventSelection::Erase(POSITION event) {
  const size_t i = Lookup(event);
  if (i == kNone) return false;
  // A null here would end look-ups early and hide events whose probes went past this slot.
  m_keys[i] = Removed();
  --m_used;
  ++m_removed;
  return true;
}

void CEventSelection::Clear() {
  m_room.reset();
  m_keys = nullptr;
  m_entries = nullptr;
  m_size = m_used = m_removed = 0;
}

void CEventSelection::Rehash(size_t size) {
  std::unique_ptr<void, FreeRoom> oldRoom(::operator new(size * (sizeof(POSITION) + sizeof(CPosObj))));
  // oldRoom now owns the former block, so oldKeys and oldEntries stay readable until the function
  // returns.
  m_room.swap(oldRoom);
  const POSITION* oldKeys = m_keys;
  const CPosObj* oldEntries = m_entries;
  const size_t oldSize = m_size;
  m_keys = static_cast<POSITION*>(m_room.get());
  std::memset(m_keys, 0, size * sizeof(POSITION));
  m_entries = reinterpret_cast<CPosObj*>(m_keys + size);
  m_size = size;
  m_used = m_removed = 0;
  const size_t mask = size - 1;
  for (size_t o = 0; o < oldSize; ++o) {
    if (!IsLive(oldKeys[o])) continue;
    size_t i = Home(oldKeys[o]) & mask;
    for (size_t step = 1; m_keys[i]; ++step) i = Probe(i, step, mask);
    m_keys[i] = oldKeys[o];
    m_entries[i] = oldEntries[o];
    ++m_used;
  }
}
