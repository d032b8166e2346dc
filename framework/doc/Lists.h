// Lists the editors share: owning lists of event records and of objects, a time-ordered list
// of event pointers, lookups by object, and the short names of commands.
#pragma once

#include "interfaces/MPTypes.h"
#include "platform/afx/List.h"
#include "platform/afx/String.h"

// Frees what an event record owns (the path of an audio event, the data of the other data
// kinds), releases its attachment and leaves it an empty record (kind 1).
void ClearEventRecord(tagMPEVENT* record);
// A deep copy: the data block or path duplicated in task memory, the attachment referenced
// again; false when memory runs out (what was copied is the caller's to clear).
bool CopyEventRecord(const tagMPEVENT& from, tagMPEVENT* to);
// Data kinds own a task-memory block; the audio kind owns its path instead.
inline bool IsDataEventKind(DWORD kind) { return (kind & 0x3F0000) != 0 && kind != MPEVENT_AUDIO; }

// Heap-allocated event records that the list owns: removing one frees its payload and deletes it.
class CEventRecordList : public CPtrList {
 public:
  explicit CEventRecordList(int nBlockSize = 10) : CPtrList(nBlockSize) {}
  ~CEventRecordList() override;
  CEventRecordList(const CEventRecordList&) = delete;
  CEventRecordList& operator=(const CEventRecordList&) = delete;
  tagMPEVENT* GetAt(POSITION pos) const { return static_cast<tagMPEVENT*>(CPtrList::GetAt(pos)); }
  tagMPEVENT* GetNext(POSITION& pos) const { return static_cast<tagMPEVENT*>(CPtrList::GetNext(pos)); }
  virtual void RemoveAt(POSITION pos);
  void RemoveAll();
  static void FreeRecord(tagMPEVENT* record);
};

// Objects that the list deletes through their virtual destructors.
class COwnedObList : public CObList {
 public:
  explicit COwnedObList(int nBlockSize = 10) : CObList(nBlockSize) {}
  ~COwnedObList() override;
  COwnedObList(const COwnedObList&) = delete;
  COwnedObList& operator=(const COwnedObList&) = delete;
  virtual void RemoveAt(POSITION pos);
  void RemoveAll();
};

// The head every item of a CEventPtrList starts with: a word, then the item's time.
struct CEventPtrItem {
  DWORD kind;
  LONG time;
};

// Event items in time order; the list does not own them.
class CEventPtrList : public CPtrList {
 public:
  explicit CEventPtrList(int nBlockSize = 10) : CPtrList(nBlockSize) {}
  // Inserts before the first item later than this one, starting at pos (the head when null),
  // else at the tail; pos becomes the new item's position, so that a run of ascending
  // insertions does not scan the list again. Items of equal time keep their order.
  BOOL InsertSorted(POSITION& pos, CEventPtrItem* item);
};

// Records whose third field names an object.
struct CObjectItem {
  DWORD first;
  DWORD second;
  void* object;
};
// The first record (or its position) of a list of CObjectItem pointers that names the object.
CObjectItem* FindItemByObject(const CPtrList& list, const void* object);
POSITION FindNodeByObject(const CPtrList& list, const void* object);

// A command's short name: the second line of its string ("prompt\nshort name\ngroup").
void ExtractCommandName(CString& text);

class CCmdNameString : public CString {
 public:
  CCmdNameString() = default;
  explicit CCmdNameString(LPCTSTR text);
  // Loads the module's string of that command and keeps its short name.
  BOOL LoadString(UINT nID);
};

// Ends the application's wait cursor.
void EndAppWaitCursor();
