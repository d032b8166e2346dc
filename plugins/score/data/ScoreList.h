// The lean doubly linked list of the score data's own lists: walked by POSITION (a node
// pointer that stays valid while its node is in the list) like the class library's CList, but
// with no run-time class and no blocks of its own. Each node is a small block of the pool; a
// list made with kInlineRooms holds that many nodes' rooms inside itself, so that the few
// entries most such lists hold cost no allocation and lie with the list. An insert that cannot have its node throws and
// leaves the list as it was.
#pragma once

#include <cstddef>
#include <cstdint>
#include <new>
#include <type_traits>

#include "platform/afx/List.h"
#include "platform/afx/Pool.h"

namespace zep::score {

// Where the nodes come from.
struct CPoolRooms {
  static void* Take(size_t size) { return zep::afx::PoolAlloc(size); }
  static void Give(void* p, size_t size) { zep::afx::PoolFree(p, size); }
  static const void* Upcoming(size_t size, size_t ahead) { return zep::afx::PoolUpcoming(size, ahead); }
};

// The pool's blocks kept apart, for the nodes of lists that drop and make theirs again in runs
// (a group's events, rewritten group after group): they come back to the same lists' nodes.
struct CApartRooms {
  static void* Take(size_t size) { return zep::afx::PoolAlloc(size, true); }
  static void Give(void* p, size_t size) { zep::afx::PoolFree(p, size, true); }
  static const void* Upcoming(size_t size, size_t ahead) { return zep::afx::PoolUpcoming(size, ahead, true); }
};

template <class TYPE, int kInlineRooms = 0, class Rooms = CPoolRooms>
class CScoreList {
  static_assert(kInlineRooms >= 0 && kInlineRooms <= 8);
  struct CNode {
    CNode* pNext;
    CNode* pPrev;
    TYPE data;
  };

 public:
  CScoreList() = default;
  ~CScoreList() { RemoveAll(); }
  CScoreList(const CScoreList&) = delete;
  CScoreList& operator=(const CScoreList&) = delete;

  int GetCount() const { return m_nCount; }
  BOOL IsEmpty() const { return m_nCount == 0; }

  // A const list hands out its entries as it hands out its positions, for changing in place.
  TYPE& GetHead() const { return m_pNodeHead->data; }
  TYPE& GetTail() const { return m_pNodeTail->data; }

  POSITION AddHead(const TYPE& value) { return Pos(Link(nullptr, m_pNodeHead, value)); }
  POSITION AddTail(const TYPE& value) { return Pos(Link(m_pNodeTail, nullptr, value)); }
  // A null position inserts at the head (InsertBefore) or the tail (InsertAfter).
  POSITION InsertBefore(POSITION position, const TYPE& value) {
    if (!position) return AddHead(value);
    CNode* at = Node(position);
    return Pos(Link(at->pPrev, at, value));
  }
  POSITION InsertAfter(POSITION position, const TYPE& value) {
    if (!position) return AddTail(value);
    CNode* at = Node(position);
    return Pos(Link(at, at->pNext, value));
  }

  void RemoveAll() {
    for (CNode* n = m_pNodeHead; n;) {
      CNode* next = n->pNext;
      Drop(n);
      n = next;
    }
    m_pNodeHead = m_pNodeTail = nullptr;
    m_nCount = 0;
  }
  void RemoveAt(POSITION position) {
    CNode* n = Node(position);
    (n->pPrev ? n->pPrev->pNext : m_pNodeHead) = n->pNext;
    (n->pNext ? n->pNext->pPrev : m_pNodeTail) = n->pPrev;
    --m_nCount;
    Drop(n);
  }

  POSITION GetHeadPosition() const { return Pos(m_pNodeHead); }
  POSITION GetTailPosition() const { return Pos(m_pNodeTail); }
  // The entry at the position, the position moved on (null past the end).
  TYPE& GetNext(POSITION& position) const {
    CNode* n = Node(position);
    position = Pos(n->pNext);
    return n->data;
  }
  TYPE& GetPrev(POSITION& position) const {
    CNode* n = Node(position);
    position = Pos(n->pPrev);
    return n->data;
  }
  TYPE& GetAt(POSITION position) const { return Node(position)->data; }
  void SetAt(POSITION position, const TYPE& value) { Node(position)->data = value; }
  // The room the node of the insert `ahead` inserts from now takes, on a list whose inline rooms
  // are all taken, while the rooms' source hands them out in turn; null when it cannot tell.
  static const void* UpcomingNode(size_t ahead) { return Rooms::Upcoming(sizeof(CNode), ahead); }
  // The first position holding the value.
  POSITION Find(const TYPE& value) const {
    for (CNode* n = m_pNodeHead; n; n = n->pNext)
      if (n->data == value) return Pos(n);
    return nullptr;
  }

 private:
  static POSITION Pos(CNode* n) { return reinterpret_cast<POSITION>(n); }
  static CNode* Node(POSITION p) { return reinterpret_cast<CNode*>(p); }

  CNode* Link(CNode* prev, CNode* next, const TYPE& value) {
    void* room;
    if constexpr (kInlineRooms > 0) {
      if (m_freeRooms) {
        const int i = __builtin_ctz(m_freeRooms);
        m_freeRooms = static_cast<unsigned char>(m_freeRooms & ~(1u << i));
        room = m_rooms[i].bytes;
      } else {
        room = Rooms::Take(sizeof(CNode));
      }
    } else {
      room = Rooms::Take(sizeof(CNode));
    }
    CNode* n = new (room) CNode{next, prev, value};
    (prev ? prev->pNext : m_pNodeHead) = n;
    (next ? next->pPrev : m_pNodeTail) = n;
    ++m_nCount;
    return n;
  }
  void Drop(CNode* n) {
    n->~CNode();
    if constexpr (kInlineRooms > 0) {
      const auto at = reinterpret_cast<uintptr_t>(n), first = reinterpret_cast<uintptr_t>(m_rooms);
      if (at >= first && at < first + sizeof m_rooms) {
        m_freeRooms = static_cast<unsigned char>(m_freeRooms | (1u << ((at - first) / sizeof(Room))));
        return;
      }
    }
    Rooms::Give(n, sizeof(CNode));
  }

  struct Room {
    alignas(CNode) unsigned char bytes[sizeof(CNode)];
  };
  struct NoRoom {};

  CNode* m_pNodeHead = nullptr;
  CNode* m_pNodeTail = nullptr;
  int m_nCount = 0;
  // The inline rooms that hold no node, one bit each.
  unsigned char m_freeRooms = static_cast<unsigned char>((1u << kInlineRooms) - 1);
  [[no_unique_address]] std::conditional_t<(kInlineRooms > 0), Room[(kInlineRooms > 0) ? kInlineRooms : 1], NoRoom> m_rooms;
};

}  // namespace zep::score
