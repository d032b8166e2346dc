// One library MIDI file that has been read: its full path and its events (work events,
// 480 ticks to the quarter note). The buffer owns a copy of the events.
#pragma once

#include "kadel/work/KadelWrkEvnt.h"

class CKadelSmfBuf : public CObject {
 public:
  CKadelSmfBuf() = default;
  CKadelSmfBuf(const CKadelSmfBuf&) = delete;
  ~CKadelSmfBuf() override;
  virtual void SetFullPath(CString path) { m_path = path; }
  virtual CString GetFullPath() const { return m_path; }
  // Keeps fresh copies of the events, replacing what it held.
  virtual void CopyEvntList(const CKadelEvntList* list);
  virtual int GetEvntList(CKadelEvntList** out);

 private:
  CString m_path;
  CKadelEvntList m_evnts;
};
