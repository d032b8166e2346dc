// The song's selected events by event position, with the track and block each lies in. A walk
// of the song asks for every event it passes whether it is selected, so this is one open table
// probed from a home slot instead of a hashed table of nodes, and its keys lie in an array of
// their own beside the entries: a probe reads eight keys to a cache line, an answer to whether
// an event is selected reads no entry, and the events of one block, which lie in address order
// in the song's slabs, find theirs in neighbouring slots. No caller walks the selected events in
// any particular order.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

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

  CPosObj* Find(POSITION event) {
    const size_t i = Lookup(event);
    return i == kNone ? nullptr : &m_entries[i];
  }
  const CPosObj* Find(POSITION event) const { return const_cast<CEventSelection*>(this)->Find(event); }
  bool Contains(POSITION event) const { return Lookup(event) != kNone; }
  // Enters the entry under its event, replacing one there.
  void Set(const CPosObj& entry);
  bool Erase(POSITION event);
  size_t Size() const { return m_used; }
  bool Empty() const { return m_used == 0; }
  void Clear();
  // The first entry, and the entry after the one of `event` (null past the last, or when
  // `event` is not selected).
  const CPosObj* First() const { return LiveFrom(0); }
  const CPosObj* After(POSITION event) const {
    const size_t i = Lookup(event);
    return i == kNone ? nullptr : LiveFrom(i + 1);
  }
  template <class F>
  void ForEach(F&& f) {
    for (size_t i = 0; i < m_size; ++i)
      if (IsLive(m_keys[i])) f(m_entries[i]);
  }

 private:
  static constexpr size_t kNone = ~size_t{0};
  // A slot whose entry was taken out: passed over by look-ups, taken again by entries.
  static POSITION Removed() { return reinterpret_cast<POSITION>(uintptr_t{1}); }
  static bool IsLive(POSITION p) { return p && p != Removed(); }
  // Events of one 4 KB page start in one run of 64 slots, in address order; pages are spread
  // over the table by a multiplicative hash. Two pages whose homes share a run meet slot for
  // slot, so a probe leaves a taken slot for the same place in a run further on, one slot
  // along, by growing steps (65, 130, 195, ... slots on: 65 is odd, so every slot of a power of
  // two is reached): the second page's events lie together in address order in the next run,
  // one look each, instead of scattered over the first page's run and its neighbours.
  static size_t Home(POSITION event) {
    const auto a = static_cast<uint64_t>(reinterpret_cast<uintptr_t>(event));
    const uint64_t page = (a >> 12) * 0x9E3779B97F4A7C15ull;
    return static_cast<size_t>((page >> 24) << 6 | ((a >> 6) & 63));
  }
  // The slot a probe looks at after slot i, on its step'th step (1, 2, ...).
  static size_t Probe(size_t i, size_t step, size_t mask) { return (i + step * 65) & mask; }
  size_t Lookup(POSITION event) const {
    if (!m_size || !IsLive(event)) return kNone;
    const size_t mask = m_size - 1;
    for (size_t i = Home(event) & mask, step = 1;; i = Probe(i, step++, mask)) {
      if (m_keys[i] == event) return i;
      if (!m_keys[i]) return kNone;
    }
  }
  const CPosObj* LiveFrom(size_t i) const {
    for (; i < m_size; ++i)
      if (IsLive(m_keys[i])) return &m_entries[i];
    return nullptr;
  }
  void Rehash(size_t size);

  struct FreeRoom {
    void operator()(void* p) const { ::operator delete(p); }
  };
  // Slot i holds the event m_keys[i] (null, or Removed()) and, while that is live, its entry
  // m_entries[i]. Both lie in one block, the keys first; the entries' part is left as
  // allocated, since an entry is only read where its key is live.
  std::unique_ptr<void, FreeRoom> m_room;
  POSITION* m_keys = nullptr;
  CPosObj* m_entries = nullptr;
  size_t m_size = 0;  // a power of two, or 0
  size_t m_used = 0;
  size_t m_removed = 0;
};
