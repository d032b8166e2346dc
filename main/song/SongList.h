// Intrusive doubly linked list whose POSITIONs are the nodes themselves. An object keeps its
// POSITION for its whole life: moving it to another list (a track, a block, a trash list) splices
// the node, so a POSITION held by the undo history, the selection or a plug-in stays valid.
#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>
#include <unordered_set>

#include "interfaces/MPTypes.h"

// The nodes that are in a list right now. Handles that come from outside (plug-ins) are looked
// up here before they are dereferenced, so a stale handle is refused instead of read. Nodes of a
// type kept in slabs (see SongNodeSlabs) are not entered: their slabs answer for them.
class LinkedSongNodes {
 public:
  static void Add(const void* n) {
    std::lock_guard<std::mutex> g(Mutex());
    Set().insert(n);
  }
  static void Remove(const void* n) {
    {
      std::lock_guard<std::mutex> g(Mutex());
      Set().erase(n);
    }
    Unlinked();
  }
  // Counts an unlink of a node that is not in the set.
  static void Unlinked() { Unlinks().fetch_add(1, std::memory_order_release); }
  // Grows with every unlink: a handle found linked stays linked, in the same list, while
  // this number does not change.
  static uint64_t Epoch() { return Unlinks().load(std::memory_order_acquire); }
  // Each thread remembers the last few nodes it found linked: one stays linked while no node is
  // unlinked, so the set is not asked again for it until the unlink count moves.
  static bool Contains(const void* n) {
    if (!n) return false;
    struct Known {
      const void* node;
      uint64_t epoch;
    };
    thread_local Known known[4] = {};
    thread_local unsigned next = 0;
    const uint64_t epoch = Epoch();  // read before the set, so a later unlink moves it on
    for (const Known& k : known)
      if (k.node == n && k.epoch == epoch) return true;
    bool linked;
    {
      std::lock_guard<std::mutex> g(Mutex());
      linked = Set().count(n) != 0;
    }
    if (linked) known[next++ % 4] = {n, epoch};
    return linked;
  }

 private:
  static std::mutex& Mutex() {
    static auto* m = new std::mutex;  // never destroyed, as the set
    return *m;
  }
  static std::atomic<uint64_t>& Unlinks() {
    static std::atomic<uint64_t> n{0};
    return n;
  }
  static std::unordered_set<const void*>& Set() {
    static auto* s = new std::unordered_set<const void*>;  // never destroyed: static songs end late
    return *s;
  }
};

// Whether the objects of T are carved from slabs that stay mapped for the process's life, every
// slot zeroed while free. A handle of such a type is checked by asking the slabs whether it is
// the node of one of their slots, which can then be read safely; linking and unlinking one costs
// no set entry. A type says so by specializing this beside its class.
template <class T>
struct SongNodeSlabs {
  static constexpr bool kKept = false;
  static bool HoldsNode(const void*) { return false; }
};

class SongNode {
 public:
  SongNode() = default;
  SongNode(const SongNode&) = delete;
  SongNode& operator=(const SongNode&) = delete;
  ~SongNode() {
    if (m_ownerList) LinkedSongNodes::Remove(this);
  }
  SongNode* m_prevNode = nullptr;
  SongNode* m_nextNode = nullptr;
  const void* m_ownerList = nullptr;  // the list holding the node, or null
};

inline POSITION ToPosition(SongNode* n) { return reinterpret_cast<POSITION>(n); }
inline SongNode* FromPosition(POSITION p) { return reinterpret_cast<SongNode*>(p); }

template <class T>
class SongList {
 public:
  SongList() = default;
  SongList(const SongList&) = delete;
  SongList& operator=(const SongList&) = delete;

  int GetCount() const { return m_count; }
  bool IsEmpty() const { return m_count == 0; }
  // Grows with every link and unlink: while it stays, the list holds the same nodes in the
  // same order.
  uint64_t Changes() const { return m_changes; }
  POSITION GetHeadPosition() const { return ToPosition(m_head); }
  POSITION GetTailPosition() const { return ToPosition(m_tail); }
  T* GetHead() const { return Obj(m_head); }
  T* GetTail() const { return Obj(m_tail); }

  static T* GetAt(POSITION p) { return p ? Obj(FromPosition(p)) : nullptr; }
  // Returns the object at pos and advances pos (null at the end).
  static T* GetNext(POSITION& pos) {
    SongNode* n = FromPosition(pos);
    pos = ToPosition(n->m_nextNode);
    return Obj(n);
  }
  static T* GetPrev(POSITION& pos) {
    SongNode* n = FromPosition(pos);
    pos = ToPosition(n->m_prevNode);
    return Obj(n);
  }
  static POSITION Next(POSITION pos) { return pos ? ToPosition(FromPosition(pos)->m_nextNode) : nullptr; }
  static POSITION Prev(POSITION pos) { return pos ? ToPosition(FromPosition(pos)->m_prevNode) : nullptr; }

  bool Contains(POSITION pos) const { return pos && FromPosition(pos)->m_ownerList == this; }
  // As Contains, for a handle that may be stale: it is not read unless some list holds it.
  bool ContainsHandle(POSITION pos) const { return pos && IsLinkedNode(pos) && Contains(pos); }
  static POSITION PositionOf(T* obj) { return obj ? ToPosition(static_cast<SongNode*>(obj)) : nullptr; }

  POSITION AddHead(T* obj) { return InsertAfter(nullptr, obj); }
  POSITION AddTail(T* obj) { return InsertAfter(GetTailPosition(), obj); }
  // Links obj after `after` (at the head for null). obj must not be in a list.
  POSITION InsertAfter(POSITION after, T* obj) {
    SongNode* n = obj;
    SongNode* a = FromPosition(after);
    n->m_prevNode = a;
    n->m_nextNode = a ? a->m_nextNode : m_head;
    if (n->m_nextNode) n->m_nextNode->m_prevNode = n; else m_tail = n;
    if (a) a->m_nextNode = n; else m_head = n;
    if (!Slabs::kKept && !n->m_ownerList) LinkedSongNodes::Add(n);
    n->m_ownerList = this;
    ++m_count;
    ++m_changes;
    return ToPosition(n);
  }
  POSITION InsertBefore(POSITION before, T* obj) {
    return before ? InsertAfter(Prev(before), obj) : AddTail(obj);
  }
  // Unlinks the node; the caller keeps the object.
  T* RemoveAt(POSITION pos) {
    SongNode* n = FromPosition(pos);
    if (n->m_prevNode) n->m_prevNode->m_nextNode = n->m_nextNode; else m_head = n->m_nextNode;
    if (n->m_nextNode) n->m_nextNode->m_prevNode = n->m_prevNode; else m_tail = n->m_prevNode;
    n->m_prevNode = n->m_nextNode = nullptr;
    n->m_ownerList = nullptr;
    if (Slabs::kKept) LinkedSongNodes::Unlinked(); else LinkedSongNodes::Remove(n);
    --m_count;
    ++m_changes;
    return Obj(n);
  }
  POSITION FindIndex(int index) const {
    if (index < 0) return nullptr;
    SongNode* n = m_head;
    while (n && index-- > 0) n = n->m_nextNode;
    return ToPosition(n);
  }
  // Index of pos, or -1 when it is not in this list.
  int IndexOf(POSITION pos) const {
    if (!Contains(pos)) return -1;
    int i = 0;
    for (SongNode* n = m_head; n; n = n->m_nextNode, ++i)
      if (ToPosition(n) == pos) return i;
    return -1;
  }
  void DeleteAll() {
    while (m_head) delete RemoveAt(GetHeadPosition());
  }

 private:
  using Slabs = SongNodeSlabs<T>;
  static bool IsLinkedNode(POSITION pos) {
    return Slabs::kKept ? Slabs::HoldsNode(pos) : LinkedSongNodes::Contains(pos);
  }
  static T* Obj(SongNode* n) { return n ? static_cast<T*>(n) : nullptr; }
  SongNode* m_head = nullptr;
  SongNode* m_tail = nullptr;
  int m_count = 0;
  uint64_t m_changes = 0;
};
