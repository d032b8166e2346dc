// The song's selected events by event position, with the track and block each lies in: a walk
// of the song asks for every event it passes whether it is selected (see CEventTable). No caller
// walks the selected events in any particular order.
#pragma once

#include <cstddef>

#include "main/song/EventTable.h"
#include "main/song/SongList.h"

// The address of one song object (any part may be null).
struct CPosObj {
  POSITION track = nullptr;
  POSITION block = nullptr;
  POSITION event = nullptr;
};

class CEventSelection {
 public:
  CEventSelection() = default;
  CEventSelection(const CEventSelection&) = delete;
  CEventSelection& operator=(const CEventSelection&) = delete;

  CPosObj* Find(POSITION event) { return m_table.Find(event); }
  const CPosObj* Find(POSITION event) const { return m_table.Find(event); }
  bool Contains(POSITION event) const { return m_table.Contains(event); }
  // Enters the entry under its event, replacing one there.
  void Set(const CPosObj& entry) { m_table.Set(entry.event, entry); }
  bool Erase(POSITION event) { return m_table.Erase(event); }
  size_t Size() const { return m_table.Size(); }
  bool Empty() const { return m_table.Empty(); }
  void Clear() { m_table.Clear(); }
  // The first entry, and the entry after the one of `event` (null past the last, or when
  // `event` is not selected).
  const CPosObj* First() const { return m_table.First(); }
  const CPosObj* After(POSITION event) const { return m_table.After(event); }
  template <class F>
  void ForEach(F&& f) {
    m_table.ForEach(f);
  }

 private:
  CEventTable<CPosObj> m_table;
};
