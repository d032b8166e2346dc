// The owning object lists of the score data: a list of T* that deletes its entries, with the
// stepping, indexing and inserting operations every such list offers. Inserts answer 1, or 0
// on a memory failure after deleting the entry that could not be kept.
#pragma once

#include <new>

#include "platform/afx/Archive.h"
#include "platform/afx/Exception.h"
#include "platform/afx/List.h"
#include "plugins/score/data/ScoreList.h"

namespace zep::score {

// With kFirstInline the list holds its first node's room itself: for lists that mostly hold
// one entry. Rooms gives the other nodes their memory (see CScoreList).
template <class T, bool kFirstInline = false, class Rooms = CPoolRooms>
class COwnedList {
 public:
  COwnedList() = default;
  ~COwnedList() { DeleteAll(); }
  COwnedList(const COwnedList&) = delete;
  COwnedList& operator=(const COwnedList&) = delete;

  void DeleteAll() {
    for (POSITION p = m_list.GetHeadPosition(); p;) delete m_list.GetNext(p);
    m_list.RemoveAll();
  }
  INT_PTR GetCount() const { return m_list.GetCount(); }
  BOOL IsEmpty() const { return m_list.IsEmpty(); }
  POSITION GetHeadPosition() const { return m_list.GetHeadPosition(); }
  POSITION GetTailPosition() const { return m_list.GetTailPosition(); }
  T* GetHead() const { return m_list.IsEmpty() ? nullptr : m_list.GetHead(); }
  T* GetTail() const { return m_list.IsEmpty() ? nullptr : m_list.GetTail(); }

  // The entry at the position, the position moved on; null for a null position.
  T* GetNext(POSITION& pos) const { return pos ? m_list.GetNext(pos) : nullptr; }
  T* GetPrev(POSITION& pos) const { return pos ? m_list.GetPrev(pos) : nullptr; }
  // The entry at a zero-based index; null outside the list.
  T* GetAt(INT_PTR index) const {
    if (index < 0) return nullptr;
    for (POSITION p = m_list.GetHeadPosition(); p; --index) {
      T* entry = m_list.GetNext(p);
      if (index == 0) return entry;
    }
    return nullptr;
  }
  int GetAt(POSITION pos, T** out) const {
    if (!pos) return 0;
    *out = m_list.GetAt(pos);
    return 1;
  }
  // Takes the node out; the entry is the caller's.
  int RemoveAt(POSITION pos) {
    if (!pos) return 0;
    m_list.RemoveAt(pos);
    return 1;
  }
  int DeleteAt(POSITION pos) {
    if (!pos) return 0;
    T* entry = m_list.GetAt(pos);
    m_list.RemoveAt(pos);
    delete entry;
    return 1;
  }
  int Append(T* entry) { return Keep(entry, [&] { return m_list.AddTail(entry); }); }
  int AddHead(T* entry) { return Keep(entry, [&] { return m_list.AddHead(entry); }); }
  int InsertBefore(POSITION pos, T* entry) { return Keep(entry, [&] { return m_list.InsertBefore(pos, entry); }); }
  int InsertAfter(POSITION pos, T* entry) { return Keep(entry, [&] { return m_list.InsertAfter(pos, entry); }); }
  // A new entry of default values at the tail; 0 and null on a memory failure.
  int AddNew(T** out) {
    *out = new (std::nothrow) T;
    if (!*out || !Append(*out)) {
      *out = nullptr;
      return 0;
    }
    return 1;
  }

 protected:
  // The position of the inserted node, or null (entry deleted) on a memory failure.
  template <class F>
  static POSITION Insert(T* entry, F&& insert) {
    try {
      return insert();
    } catch (const std::bad_alloc&) {
    } catch (CMemoryException* e) {
      e->Delete();
    }
    delete entry;
    return nullptr;
  }
  template <class F>
  static int Keep(T* entry, F&& insert) {
    return Insert(entry, insert) ? 1 : 0;
  }

  CScoreList<T*, kFirstInline, Rooms> m_list;
};

// The owning object list of the archive: the count, then each object with its class tag, head
// to tail; reading appends at the tail and accepts only objects of class `cls`. Entries of
// class Likely (class record `likely`), which most entries are, named by a class tag read or
// written before, are made and read, or written, directly; where Likely tells the fixed bytes
// of its plain stored form (kPlainStoredBytes) and makes an object from them where they lie
// (FromPlainStored), such an entry is made from them at once, and what it holds after them
// read by its ReadPlainRest, where it has one. T's Listed() is the flag that
// tells an object already placed by reading. An entry belongs to its list alone, so nothing
// refers back to it and writing passes the written-object index by.
template <class Likely, class T, bool kFirstInline>
void SerializeObjectList(CArchive& ar, COwnedList<T, kFirstInline>& list, const CRuntimeClass* likely,
                         const CRuntimeClass* cls) {
  if (ar.IsStoring()) {
    ar.WriteCount(static_cast<DWORD_PTR>(list.GetCount()));
    for (POSITION pos = list.GetHeadPosition(); pos;) ar.WriteUnsharedKnown<Likely>(list.GetNext(pos), likely);
    return;
  }
  for (DWORD_PTR n = ar.ReadCount(); n > 0; --n) {
    T* object = nullptr;
    if constexpr (requires(Likely* o) { o->ReadPlainRest(ar); })
      object = ar.TakeKnownObject<Likely>(likely, cls, Likely::kPlainStoredBytes, &Likely::FromPlainStored,
                                          [](Likely* o, CArchive& a) { o->ReadPlainRest(a); });
    else if constexpr (requires { Likely::kPlainStoredBytes; })
      object = ar.TakeKnownObject<Likely>(likely, cls, Likely::kPlainStoredBytes, &Likely::FromPlainStored);
    if (!object) object = ar.ReadKnownObject<Likely>(likely, cls);
    if (!object) object = static_cast<T*>(ar.ReadObject(cls));
    if (!object) continue;
    // Stored lists never refer back to an object read before; such a reference would give
    // one object two owners.
    if (object->Listed()) AfxThrowArchiveException(CArchiveException::badIndex);
    object->Listed() = true;
    if (!list.Append(object)) AfxThrowMemoryException();
  }
}

}  // namespace zep::score
