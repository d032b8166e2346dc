// CKadelEditorMgr: the host-side manager of one engine: its host interfaces, the beat
// multiplier between host ticks and work ticks, and the selection mode. The bridge reads them
// through the module-wide context of CKadelEditorUtil.
#pragma once

#include "interfaces/MPHost.h"
#include "kadel/shell/KadelCash.h"
#include "platform/afx/Object.h"

class CKadelEditorMgr : public CObject {
 public:
  CKadelEditorMgr(IMPEventList* list, IMPClientServices* services) : m_list(list), m_services(services) {}
  virtual int GetCEditor(IMPEventList** out) const {
    if (out) *out = m_list;
    return 1;
  }
  virtual IMPEventList* GetCEditorPtr() const { return m_list; }
  virtual IMPClientServices* GetClientServicesPtr() const { return m_services; }
  virtual void SetCEditor(IMPEventList* list) { m_list = list; }
  virtual void SetClientServices(IMPClientServices* services) { m_services = services; }
  // 0 block selection, 1 event selection.
  virtual BYTE GetSelMode() const { return m_selMode; }
  virtual void SetSelMode(BYTE mode) { m_selMode = mode; }
  // Host ticks per work tick.
  virtual LONG GetClientBeatMul() const { return m_beatMul; }
  virtual void SetClientBeatMul(LONG mul) { m_beatMul = mul; }
  // The start of a host block in work ticks; non-zero on failure.
  virtual int GetBlkTimeStart(POSITION trk, POSITION blk, int64_t* out);
  // The pairs the selection's tracks use, those its notes use, and the song's.
  virtual CKadelArrayCh* GetOrigiArrayCh() { return &m_origi; }
  virtual CKadelArrayCh* GetUsedArrayCh() { return &m_used; }
  virtual CKadelArrayCh* GetClientArrayCh() { return &m_client; }

 private:
  IMPEventList* m_list;
  IMPClientServices* m_services;
  BYTE m_selMode = 0;
  LONG m_beatMul = 2;
  CKadelArrayCh m_origi, m_used, m_client;
};
