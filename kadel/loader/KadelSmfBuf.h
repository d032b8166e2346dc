// One library MIDI file that has been read: its full path and its events (work events,
// 480 ticks to the quarter note). The buffer owns copies of the events, numbered in list order.
#pragma once

#include "kadel/work/KadelWrkEvnt.h"

class CKadelSmfBuf : public CObject {
 public:
  CKadelSmfBuf() = default;
  CKadelSmfBuf(const CKadelSmfBuf&) = delete;
  ~CKadelSmfBuf() override;
  virtual void SetFullPath(CString path) { m_path = path; }
  virtual CString GetFullPath() const { return m_path; }
  // Appends fresh copies of the events.
  virtual void CopyEvntList(const CKadelEvntList* list);
  virtual int GetEvntList(CKadelEvntList** out);
  virtual CKadelEvntList* GetEvntListPtr() { return &m_evnts; }
  // Deletes the events of a list and empties it.
  virtual void ClearEvntList(CKadelEvntList* list);

 private:
  CString m_path;
  CKadelEvntList m_evnts;
};
