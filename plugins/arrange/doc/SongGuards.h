// Scoped brackets on the host song for the arranger: a read bracket or an undoable edit is
// opened only when none is open, and only what a guard opened is closed by it, so nested
// users share the outermost bracket.
#pragma once

#include "framework/doc/PlugSysDoc.h"
#include "platform/afx/String.h"
#include "platform/com/Com.h"

// What a track or block record read from the host holds (its name and attachment), freed.
inline void FreeTrackRecord(_MPTRACKINFO* t) {
  CoTaskMemFree(t->name);
  t->name = nullptr;
  if (t->attach) t->attach->Release();
  t->attach = nullptr;
}
inline void FreeBlockRecord(_MPBLOCKINFO* b) {
  CoTaskMemFree(b->name);
  b->name = nullptr;
  if (b->attach) b->attach->Release();
  b->attach = nullptr;
}

class CDocReadGuard {
 public:
  CDocReadGuard() = default;
  explicit CDocReadGuard(CPlugSysDoc* doc) { Open(doc); }
  ~CDocReadGuard() { Close(); }
  CDocReadGuard(const CDocReadGuard&) = delete;
  CDocReadGuard& operator=(const CDocReadGuard&) = delete;

  BOOL Open(CPlugSysDoc* doc) {
    m_doc = doc;
    m_owns = false;
    if (doc && !doc->IsEditOpen() && !doc->IsAccessOpen() && doc->BeginAccess()) m_owns = true;
    return IsOpen();
  }
  BOOL IsOpen() const { return m_doc && (m_doc->IsAccessOpen() || m_doc->IsEditOpen()); }
  void Close() {
    if (m_owns) m_doc->EndAccess();
    m_owns = false;
  }
  bool Owns() const { return m_owns; }

 private:
  CPlugSysDoc* m_doc = nullptr;
  bool m_owns = false;
};

class CDocEditGuard {
 public:
  CDocEditGuard() = default;
  // The caller ends what the guard opened with EndEdit, passing whether anything changed.
  BOOL Open(CPlugSysDoc* doc, LPCTSTR name) {
    m_doc = doc;
    m_owns = false;
    if (!doc || doc->IsEditOpen() || doc->IsAccessOpen()) return FALSE;
    const std::u16string wide = CString(name ? name : "").ToWide();
    m_owns = doc->BeginEdit(wide.c_str()) != FALSE;
    return m_owns;
  }
  bool Owns() const { return m_owns; }
  BOOL EndEdit(BOOL flag) {
    if (!m_owns) return FALSE;
    m_owns = false;
    return m_doc->EndEdit(flag);
  }
  ~CDocEditGuard() { EndEdit(1); }
  CDocEditGuard(const CDocEditGuard&) = delete;
  CDocEditGuard& operator=(const CDocEditGuard&) = delete;

 private:
  CPlugSysDoc* m_doc = nullptr;
  bool m_owns = false;
};
