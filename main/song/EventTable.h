// Values kept by the address of a song object (mostly an event), for tables that a walk of the
// song asks of every event it passes: one open table probed from a home slot instead of a hashed
// table of nodes, with its keys in an array of their own beside the values, so a probe reads
// eight keys to a cache line, an answer to whether an address is held reads no value, and the
// events of one block, which lie in address order in the song's slabs, find theirs in
// neighbouring slots. Slots are in no particular order.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <new>
#include <type_traits>

template <class T>
class CEventTable {
  static_assert(std::is_trivially_copyable_v<T>, "values are moved as bytes and never destroyed");
  static_assert(alignof(T) <= alignof(const void*), "values follow the keys in one block");

 public:
  CEventTable() = default;
  CEventTable(const CEventTable&) = delete;
  CEventTable& operator=(const CEventTable&) = delete;

  T* Find(const void* key) {
    const size_t i = Lookup(key);
    return i == kNone ? nullptr : &m_values[i];
  }
  const T* Find(const void* key) const { return const_cast<CEventTable*>(this)->Find(key); }
  bool Contains(const void* key) const { return Lookup(key) != kNone; }
  // Enters the value under its key, replacing one there. A null key is never held.
  void Set(const void* key, const T& value) {
    if (!IsLive(key)) return;
    // One probe serves both: it ends at the key, or at an empty slot, having noted the first
    // removed one it passed (a new value takes that one, as it would after a look-up).
    size_t free = kNone;
    if (m_size) {
      const size_t mask = m_size - 1;
      for (size_t i = Home(key) & mask, step = 1;; i = Probe(i, step++, mask)) {
        const void* k = m_keys[i];
        if (k == key) {
          m_values[i] = value;
          return;
        }
        if (!k) {
          if (free == kNone) free = i;
          break;
        }
        if (k == Removed() && free == kNone) free = i;
      }
    }
    // At most half the slots hold a value or a removed one, so every probe ends soon. A table
    // that fills grows fourfold: a selection of a whole song's events, entered one by one, is
    // then moved a third as often as by doubling, and every move is into memory never touched.
    if ((m_used + m_removed + 1) * 2 > m_size) {
      Rehash(m_used * 4 + 4 > m_size ? std::max<size_t>(16, m_size * 4) : m_size);
      const size_t mask = m_size - 1;
      free = Home(key) & mask;
      for (size_t step = 1; m_keys[free]; ++step) free = Probe(free, step, mask);
    }
    if (m_keys[free]) --m_removed;
    m_keys[free] = key;
    m_values[free] = value;
    ++m_used;
  }
  bool Erase(const void* key) {
    const size_t i = Lookup(key);
    if (i == kNone) return false;
    m_keys[i] = Removed();
    --m_used;
    ++m_removed;
    return true;
  }
  size_t Size() const { return m_used; }
  bool Empty() const { return m_used == 0; }
  void Clear() {
    m_room.reset();
    m_keys = nullptr;
    m_values = nullptr;
    m_size = m_used = m_removed = 0;
  }
  // The first value, and the value after the one of `key` (null past the last, or when `key`
  // is not held).
  const T* First() const { return LiveFrom(0); }
  const T* After(const void* key) const {
    const size_t i = Lookup(key);
    return i == kNone ? nullptr : LiveFrom(i + 1);
  }
  template <class F>
  void ForEach(F&& f) {
    for (size_t i = 0; i < m_size; ++i)
      if (IsLive(m_keys[i])) f(m_values[i]);
  }

 private:
  static constexpr size_t kNone = ~size_t{0};
  // A slot whose value was taken out: passed over by look-ups, taken again by values.
  static const void* Removed() { return reinterpret_cast<const void*>(uintptr_t{1}); }
  static bool IsLive(const void* p) { return p && p != Removed(); }
  // Objects of one 4 KB page start in one run of 64 slots, in address order; pages are spread
  // over the table by a multiplicative hash. Two pages whose homes share a run meet slot for
  // slot, so a probe leaves a taken slot for the same place in a run further on, one slot
  // along, by growing steps (65, 130, 195, ... slots on: 65 is odd, so every slot of a power of
  // two is reached): the second page's objects lie together in address order in the next run,
  // one look each, instead of scattered over the first page's run and its neighbours.
  static size_t Home(const void* key) {
    const auto a = static_cast<uint64_t>(reinterpret_cast<uintptr_t>(key));
    const uint64_t page = (a >> 12) * 0x9E3779B97F4A7C15ull;
    return static_cast<size_t>((page >> 24) << 6 | ((a >> 6) & 63));
  }
  // The slot a probe looks at after slot i, on its step'th step (1, 2, ...).
  static size_t Probe(size_t i, size_t step, size_t mask) { return (i + step * 65) & mask; }
  size_t Lookup(const void* key) const {
    if (!m_size || !IsLive(key)) return kNone;
    const size_t mask = m_size - 1;
    for (size_t i = Home(key) & mask, step = 1;; i = Probe(i, step++, mask)) {
      if (m_keys[i] == key) return i;
      if (!m_keys[i]) return kNone;
    }
  }
  const T* LiveFrom(size_t i) const {
    for (; i < m_size; ++i)
      if (IsLive(m_keys[i])) return &m_values[i];
    return nullptr;
  }
  void Rehash(size_t size) {
    std::unique_ptr<void, FreeRoom> oldRoom(::operator new(size * (sizeof(const void*) + sizeof(T))));
    m_room.swap(oldRoom);
    const void* const* oldKeys = m_keys;
    const T* oldValues = m_values;
    const size_t oldSize = m_size;
    m_keys = static_cast<const void**>(m_room.get());
    std::memset(m_keys, 0, size * sizeof(const void*));
    m_values = reinterpret_cast<T*>(m_keys + size);
    m_size = size;
    m_used = m_removed = 0;
    const size_t mask = size - 1;
    for (size_t o = 0; o < oldSize; ++o) {
      if (!IsLive(oldKeys[o])) continue;
      size_t i = Home(oldKeys[o]) & mask;
      for (size_t step = 1; m_keys[i]; ++step) i = Probe(i, step, mask);
      m_keys[i] = oldKeys[o];
      std::memcpy(static_cast<void*>(&m_values[i]), &oldValues[o], sizeof(T));
      ++m_used;
    }
  }

  struct FreeRoom {
    void operator()(void* p) const { ::operator delete(p); }
  };
  // Slot i holds the key m_keys[i] (null, or Removed()) and, while that is live, its value
  // m_values[i]. Both lie in one block, the keys first; the values' part is left as allocated,
  // since a value is only read where its key is live.
  std::unique_ptr<void, FreeRoom> m_room;
  const void** m_keys = nullptr;
  T* m_values = nullptr;
  size_t m_size = 0;  // a power of two, or 0
  size_t m_used = 0;
  size_t m_removed = 0;
};
