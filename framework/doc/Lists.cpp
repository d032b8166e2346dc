/*
 * Implements the editors' lists and the ownership rules behind them. Event records are copied and
 * cleared by kind, since the kind decides which pointer a record owns, and the owning lists free
 * their contents through those rules or by plain deletion. The sorted list and the object lookups
 * only handle pointers and free nothing.
 */
#include "framework/doc/Lists.h"

#include <cstring>

#include "platform/afx/ui/App.h"
#include "platform/com/Com.h"

namespace {
size_t WideLength(const WCHAR* s) {
  size_t n = 0;
  while (s && s[n]) ++n;
  return n;
}
}  // namespace

bool CopyEventRecord(const tagMPEVENT& from, tagMPEVENT* to) {
  *to = from;
  // The plain copy brought the attachment pointer along without a reference. It is nulled first so
  // that clearing a half-made copy does not release a reference that was never taken.
  to->attach = nullptr;
  if (from.kind == MPEVENT_AUDIO) {
    if (!from.path) return true;
    const size_t n = WideLength(from.path) + 1;
    to->path = static_cast<WCHAR*>(CoTaskMemAlloc(n * sizeof(WCHAR)));
    if (!to->path) return false;
    std::memcpy(to->path, from.path, n * sizeof(WCHAR));
  } else if (IsDataEventKind(from.kind)) {
    if (!from.data) return true;
    // A zero length still allocates one byte, so a record with a data pointer keeps one in its
    // copy.
    to->data = static_cast<BYTE*>(CoTaskMemAlloc(from.length ? from.length : 1));
    if (!to->data) return false;
    if (from.length) std::memcpy(to->data, from.data, from.length);
  }
  if (from.attach) {
    to->attach = from.attach;
    to->attach->AddRef();
  }
  return true;
}

void ClearEventRecord(tagMPEVENT* r) {
  if (!r) return;
  // The kind selects the pointer to free, so it must be read before it is reset below.
  if (r->kind == MPEVENT_AUDIO) {
    CoTaskMemFree(r->path);
    r->path = nullptr;
  } else if (IsDataEventKind(r->kind)) {
    CoTaskMemFree(r->data);
    r->data = nullptr;
  }
  r->kind = MPEVENT_EMPTY;
  if (r->attach) {
    r->attach->Release();
    r->attach = nullptr;
  }
}

void CEventRecordList::FreeRecord(tagMPEVENT* r) {
  ClearEventRecord(r);
  delete r;
}

CEventRecordList::~CEventRecordList() { RemoveAll(); }

void CEventRecordList::RemoveAt(POSITION pos) {
  FreeRecord(GetAt(pos));
  CPtrList::RemoveAt(pos);
  if (IsEmpty()) CPtrList::RemoveAll();  // gives the node blocks back
}

void CEventRecordList::RemoveAll() {
  // GetNext moves p on before the record is freed; the nodes, which still hold the dead pointers,
  // go right after.
  for (POSITION p = GetHeadPosition(); p;) FreeRecord(GetNext(p));
  CPtrList::RemoveAll();
}

COwnedObList::~COwnedObList() { RemoveAll(); }

void COwnedObList::RemoveAt(POSITION pos) {
  delete GetAt(pos);
  CObList::RemoveAt(pos);
  if (IsEmpty()) CObList::RemoveAll();
}

void COwnedObList::RemoveAll() {
  for (POSITION p = GetHeadPosition(); p;) delete GetNext(p);
  CObList::RemoveAll();
}

// Items before a given pos are not examined, so pos must not lie beyond the right place. With
// times 10, 20 and 30 in the list, a new 20 stops at 30 and lands after the old 20.
BOOL CEventPtrList::InsertSorted(POSITION& pos, CEventPtrItem* item) {
  for (POSITION p = pos ? pos : GetHeadPosition(); p;) {
    POSITION here = p;
    auto* at = static_cast<CEventPtrItem*>(GetNext(p));
    if (at->time > item->time) {
      pos = InsertBefore(here, item);
      return TRUE;
    }
  }
  pos = AddTail(item);
  return TRUE;
}

POSITION FindNodeByObject(const CPtrList& list, const void* object) {
  for (POSITION p = list.GetHeadPosition(); p;) {
    POSITION here = p;
    auto* item = static_cast<const CObjectItem*>(list.GetNext(p));
    if (item && item->object == object) return here;
  }
  return nullptr;
}

CObjectItem* FindItemByObject(const CPtrList& list, const void* object) {
  POSITION p = FindNodeByObject(list, object);
  return p ? static_cast<CObjectItem*>(list.GetAt(p)) : nullptr;
}

void ExtractCommandName(CString& s) {
  int first = s.Find('\n');
  // Text without a line break is taken to be a short name already and stays as it is.
  if (first < 0) return;
  CString rest = s.Mid(first + 1);
  int second = rest.Find('\n');
  s = second < 0 ? rest : rest.Left(second);
}

CCmdNameString::CCmdNameString(LPCTSTR text) : CString(text) { ExtractCommandName(*this); }

BOOL CCmdNameString::LoadString(UINT nID) {
  // Loading into a local keeps the old text when the string cannot be loaded.
  CString text;
  if (!text.LoadString(nID)) return FALSE;
  ExtractCommandName(text);
  CString::operator=(text);
  return TRUE;
}

void EndAppWaitCursor() {
  if (CWinApp* app = AfxGetApp()) app->EndWaitCursor();
}
