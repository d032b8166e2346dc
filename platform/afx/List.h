// Doubly linked lists walked by POSITION (an opaque node pointer that stays valid while its
// node is in the list): the CList template, CObList, CPtrList, CStringList and the typed form.
// A list takes its nodes from blocks of its own: the first holds one node and each further one
// twice as many as the one before (at most 1024), so a list of one or two elements costs what
// it did with a node per allocation and a long one an allocation per block; a run appended at
// once takes a block of its own size for what the free rooms do not hold. A removed node's
// room is kept for the next element; the blocks go back when the list becomes empty. A list
// made with kFirstInline holds the room of its first node inside itself, so that one element
// costs no allocation at all: for the many lists that mostly hold one.
#pragma once

#include <cstddef>
#include <new>
#include <type_traits>
#include <utility>

#include "platform/afx/Object.h"
#include "platform/afx/String.h"
#include "platform/win32/Export.h"

ZEP_PUBLIC_BEGIN(zep_afx)

struct ZepPosition {};
using POSITION = ZepPosition*;
#define BEFORE_START_POSITION (reinterpret_cast<POSITION>(static_cast<intptr_t>(-1)))

template <class TYPE, class ARG_TYPE, bool kFirstInline = false>
class CList : public CObject {
 protected:
  struct CNode {
    CNode* pNext;
    CNode* pPrev;
    TYPE data;
  };

 public:
  explicit CList(int nBlockSize = 10) {
    (void)nBlockSize;
    if constexpr (kFirstInline) FreeBlocks();  // the inline room made the free one
  }
  ~CList() override { RemoveAll(); }

  int GetCount() const { return m_nCount; }
  BOOL IsEmpty() const { return m_nCount == 0; }

  TYPE& GetHead() { return m_pNodeHead->data; }
  const TYPE& GetHead() const { return m_pNodeHead->data; }
  TYPE& GetTail() { return m_pNodeTail->data; }
  const TYPE& GetTail() const { return m_pNodeTail->data; }

  // On an empty list these return a default value instead of failing.
  TYPE RemoveHead() { return Take(m_pNodeHead); }
  TYPE RemoveTail() { return Take(m_pNodeTail); }

  POSITION AddHead(ARG_TYPE newElement) { return Pos(Link(nullptr, m_pNodeHead, newElement)); }
  POSITION AddTail(ARG_TYPE newElement) { return Pos(Link(m_pNodeTail, nullptr, newElement)); }
  void AddHead(const CList* pNewList) {
    // Walk backwards so the other list keeps its order in front of this one.
    for (CNode* n = pNewList->m_pNodeTail; n; n = n->pPrev) AddHead(n->data);
  }
  void AddTail(const CList* pNewList) {
    for (CNode* n = pNewList->m_pNodeHead; n; n = n->pNext) AddTail(n->data);
  }
  // Moves the other list's nodes to the tail in their order, leaving it empty: nothing is
  // copied, and positions in it now name the same entries in this list.
  void MoveTail(CList& other)
    requires(!kFirstInline)
  {
    if (&other == this || !other.m_pNodeHead) return;
    other.m_pNodeHead->pPrev = m_pNodeTail;
    (m_pNodeTail ? m_pNodeTail->pNext : m_pNodeHead) = other.m_pNodeHead;
    m_pNodeTail = other.m_pNodeTail;
    m_nCount += other.m_nCount;
    other.m_pNodeHead = other.m_pNodeTail = nullptr;
    other.m_nCount = 0;
    // The moved nodes live in the other list's blocks, which come over with them; its spare
    // rooms stay unused until this list gives its blocks back.
    if (Block* last = other.m_pBlocks) {
      while (last->pNext) last = last->pNext;
      last->pNext = m_pBlocks;
      m_pBlocks = other.m_pBlocks;
    }
    if (other.m_nNextBlock > m_nNextBlock) m_nNextBlock = other.m_nNextBlock;
    other.m_pBlocks = nullptr;
    other.m_pFree = nullptr;
    other.m_nNextBlock = 1;
  }

  void RemoveAll() {
    for (CNode* n = m_pNodeHead; n;) {
      CNode* next = n->pNext;
      n->~CNode();
      n = next;
    }
    m_pNodeHead = m_pNodeTail = nullptr;
    m_nCount = 0;
    FreeBlocks();
  }

  POSITION GetHeadPosition() const { return Pos(m_pNodeHead); }
  POSITION GetTailPosition() const { return Pos(m_pNodeTail); }
  TYPE& GetNext(POSITION& rPosition) { return Step(rPosition, &CNode::pNext)->data; }
  const TYPE& GetNext(POSITION& rPosition) const { return Step(rPosition, &CNode::pNext)->data; }
  TYPE& GetPrev(POSITION& rPosition) { return Step(rPosition, &CNode::pPrev)->data; }
  const TYPE& GetPrev(POSITION& rPosition) const { return Step(rPosition, &CNode::pPrev)->data; }

  TYPE& GetAt(POSITION position) { return Node(position)->data; }
  const TYPE& GetAt(POSITION position) const { return Node(position)->data; }
  void SetAt(POSITION pos, ARG_TYPE newElement) { Node(pos)->data = newElement; }
  void RemoveAt(POSITION position) { Unlink(Node(position)); }

  // Appends `count` elements at the tail in order, the i-th value(i): into the free rooms
  // first, the rest into one new block of as many rooms, filled in address order as they come
  // (for a run of elements read at once, such as a stored list's numbers). Making an element
  // throws nothing, so the list's ends and count are written once, after the run.
  template <class F>
    requires(std::is_nothrow_invocable_v<F&, int> && std::is_nothrow_move_constructible_v<TYPE>)
  void AddTailRun(int count, F value) {
    int i = 0;
    for (; i < count && m_pFree; ++i) AddTail(value(i));
    if (i == count) return;
    Room* room = NewBlock(static_cast<size_t>(count - i));
    CNode* tail = m_pNodeTail;
    m_nCount += count - i;
    for (; i < count; ++i, ++room) {
      CNode* n = new (room) CNode{nullptr, tail, value(i)};
      (tail ? tail->pNext : m_pNodeHead) = n;
      tail = n;
    }
    m_pNodeTail = tail;
  }

  // A null position inserts at the head (InsertBefore) or the tail (InsertAfter).
  POSITION InsertBefore(POSITION position, ARG_TYPE newElement) {
    if (!position) return AddHead(newElement);
    CNode* at = Node(position);
    return Pos(Link(at->pPrev, at, newElement));
  }
  POSITION InsertAfter(POSITION position, ARG_TYPE newElement) {
    if (!position) return AddTail(newElement);
    CNode* at = Node(position);
    return Pos(Link(at, at->pNext, newElement));
  }

  // The n-th position from the head (null when out of range).
  POSITION FindIndex(int nIndex) const {
    if (nIndex < 0 || nIndex >= m_nCount) return nullptr;
    CNode* n = m_pNodeHead;
    while (nIndex--) n = n->pNext;
    return Pos(n);
  }
  // The first position holding searchValue, searching after startAfter when given.
  POSITION Find(ARG_TYPE searchValue, POSITION startAfter = nullptr) const {
    CNode* n = startAfter ? Node(startAfter)->pNext : m_pNodeHead;
    for (; n; n = n->pNext)
      if (n->data == searchValue) return Pos(n);
    return nullptr;
  }

 protected:
  static POSITION Pos(CNode* n) { return reinterpret_cast<POSITION>(n); }
  static CNode* Node(POSITION p) { return reinterpret_cast<CNode*>(p); }
  // The node at rPosition; rPosition moves on along link (null past the end).
  static CNode* Step(POSITION& rPosition, CNode* CNode::*link) {
    CNode* n = Node(rPosition);
    rPosition = Pos(n->*link);
    return n;
  }

  CNode* Link(CNode* prev, CNode* next, ARG_TYPE value) {
    CNode* n = new (TakeRoom()) CNode{next, prev, value};
    (prev ? prev->pNext : m_pNodeHead) = n;
    (next ? next->pPrev : m_pNodeTail) = n;
    ++m_nCount;
    return n;
  }
  TYPE Take(CNode* n) {
    if (!n) return TYPE();
    TYPE value = std::move(n->data);
    Unlink(n);
    return value;
  }
  void Unlink(CNode* n) {
    (n->pPrev ? n->pPrev->pNext : m_pNodeHead) = n->pNext;
    (n->pNext ? n->pNext->pPrev : m_pNodeTail) = n->pPrev;
    n->~CNode();
    if (--m_nCount == 0) {
      FreeBlocks();
    } else {
      Room* r = reinterpret_cast<Room*>(n);
      r->pNext = m_pFree;
      m_pFree = r;
    }
  }

 private:
  // The room of a node that holds no element.
  union Room {
    Room* pNext;
    alignas(CNode) unsigned char bytes[sizeof(CNode)];
  };
  // A block: its link, then its rooms.
  struct Block {
    Block* pNext;
  };
  static constexpr size_t kRoomsAt = (sizeof(Block) + alignof(Room) - 1) / alignof(Room) * alignof(Room);
  static constexpr int kMaxBlockNodes = 1024;
  static_assert(alignof(Room) <= __STDCPP_DEFAULT_NEW_ALIGNMENT__);

  void* TakeRoom() {
    if (!m_pFree) [[unlikely]]
      AddBlock();
    Room* r = m_pFree;
    m_pFree = r->pNext;
    return r;
  }
  // A new block of `rooms` rooms, linked among the list's blocks: its first room.
  Room* NewBlock(size_t rooms) {
    auto* b = static_cast<Block*>(::operator new(kRoomsAt + rooms * sizeof(Room)));
    b->pNext = m_pBlocks;
    m_pBlocks = b;
    return reinterpret_cast<Room*>(reinterpret_cast<unsigned char*>(b) + kRoomsAt);
  }
  void AddBlock() {
    const int rooms = m_nNextBlock;
    if (m_nNextBlock < kMaxBlockNodes) m_nNextBlock *= 2;
    // Linked from the end, so that the block is handed out in address order.
    Room* first = NewBlock(static_cast<size_t>(rooms));
    for (int i = rooms; i-- > 0;) {
      first[i].pNext = m_pFree;
      m_pFree = &first[i];
    }
  }
  // Only while no node is in use. The inline room, where there is one, is the only free one
  // after; the first block then holds two.
  void FreeBlocks() {
    while (m_pBlocks) {
      Block* next = m_pBlocks->pNext;
      ::operator delete(m_pBlocks);
      m_pBlocks = next;
    }
    if constexpr (kFirstInline) {
      m_first.pNext = nullptr;
      m_pFree = &m_first;
      m_nNextBlock = 2;
    } else {
      m_pFree = nullptr;
      m_nNextBlock = 1;
    }
  }
  struct NoRoom {};

 protected:
  CNode* m_pNodeHead = nullptr;
  CNode* m_pNodeTail = nullptr;
  int m_nCount = 0;

 private:
  int m_nNextBlock = 1;
  Room* m_pFree = nullptr;
  Block* m_pBlocks = nullptr;
  [[no_unique_address]] std::conditional_t<kFirstInline, Room, NoRoom> m_first;
};

// A list of object pointers; the list does not own the objects.
class CObList : public CList<CObject*, CObject*> {
  DECLARE_SERIAL(CObList)
 public:
  explicit CObList(int nBlockSize = 10) : CList(nBlockSize) {}
  // Count, then each element as an object reference.
  void Serialize(CArchive& ar) override;
};

class CPtrList : public CList<void*, void*> {
  DECLARE_DYNAMIC(CPtrList)
 public:
  explicit CPtrList(int nBlockSize = 10) : CList(nBlockSize) {}
};

class CStringList : public CList<CString, LPCTSTR> {
  DECLARE_SERIAL(CStringList)
 public:
  explicit CStringList(int nBlockSize = 10) : CList(nBlockSize) {}
  using CList::AddHead;
  using CList::AddTail;
  POSITION AddHead(const CString& s) { return CList::AddHead(static_cast<LPCTSTR>(s)); }
  POSITION AddTail(const CString& s) { return CList::AddTail(static_cast<LPCTSTR>(s)); }
  // Count, then each string.
  void Serialize(CArchive& ar) override;
};

// A list of TYPE pointers over CObList or CPtrList. Elements come back by value, converted
// with static_cast so that classes with several bases keep their addresses right.
template <class BASE_CLASS, class TYPE>
class CTypedPtrList : public BASE_CLASS {
 public:
  explicit CTypedPtrList(int nBlockSize = 10) : BASE_CLASS(nBlockSize) {}

  TYPE GetHead() const { return Cast(BASE_CLASS::GetHead()); }
  TYPE GetTail() const { return Cast(BASE_CLASS::GetTail()); }
  TYPE RemoveHead() { return Cast(BASE_CLASS::RemoveHead()); }
  TYPE RemoveTail() { return Cast(BASE_CLASS::RemoveTail()); }
  TYPE GetNext(POSITION& rPosition) const { return Cast(BASE_CLASS::GetNext(rPosition)); }
  TYPE GetPrev(POSITION& rPosition) const { return Cast(BASE_CLASS::GetPrev(rPosition)); }
  TYPE GetAt(POSITION position) const { return Cast(BASE_CLASS::GetAt(position)); }

  POSITION AddHead(TYPE newElement) { return BASE_CLASS::AddHead(newElement); }
  POSITION AddTail(TYPE newElement) { return BASE_CLASS::AddTail(newElement); }
  void AddHead(const CTypedPtrList* pNewList) { BASE_CLASS::AddHead(pNewList); }
  void AddTail(const CTypedPtrList* pNewList) { BASE_CLASS::AddTail(pNewList); }
  void SetAt(POSITION pos, TYPE newElement) { BASE_CLASS::SetAt(pos, newElement); }
  POSITION InsertBefore(POSITION position, TYPE newElement) {
    return BASE_CLASS::InsertBefore(position, newElement);
  }
  POSITION InsertAfter(POSITION position, TYPE newElement) {
    return BASE_CLASS::InsertAfter(position, newElement);
  }
  POSITION Find(TYPE searchValue, POSITION startAfter = nullptr) const {
    return BASE_CLASS::Find(searchValue, startAfter);
  }

 private:
  template <class P> static TYPE Cast(P* p) { return static_cast<TYPE>(p); }
};

extern template class CList<CObject*, CObject*>;
extern template class CList<void*, void*>;
extern template class CList<CString, LPCTSTR>;

ZEP_PUBLIC_END(zep_afx)
