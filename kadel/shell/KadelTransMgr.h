// Between the engine and the song's event list: CKadelTransMgr keeps the position lists of one
// engine and prepares the output work data (controller and pitch-bend changes on a note-on
// move 5 ticks ahead of it); CKadelMpLock holds a song edit bracket for as long as it lives;
// CKadelEvntID names one event written to the song.
#pragma once

#include "interfaces/MPHost.h"
#include "kadel/shell/KadelCash.h"
#include "kadel/work/KadelWrk.h"

class CKadelPref;

class CKadelTransMgr : public CObject {
 public:
  CKadelTransMgr(CKadelWrk* midWork, IMPEventList* list, IMPClientServices* services, CKadelPref* pref);
  CKadelTransMgr(const CKadelTransMgr&) = delete;
  ~CKadelTransMgr() override;

  virtual void SetCEditor(IMPEventList* list) { m_list = list; }
  virtual void SetClientServices(IMPClientServices* s) { m_services = s; }
  virtual int GetClientServices(IMPClientServices** out) const;
  virtual IMPClientServices* GetClientServicesPtr() const { return m_services; }
  virtual int GetCEditor(IMPEventList** out) const;
  virtual IMPEventList* GetCEditorPtr() const { return m_list; }
  virtual void SetPref(CKadelPref* pref) { m_pref = pref; }
  virtual int GetPref(CKadelPref** out) const;
  virtual CKadelPref* GetPrefPtr() const { return m_pref; }
  virtual int SetTrkSolo(DWORD trkNo, int on);
  virtual int SetTrkMute(DWORD trkNo, int on);
  virtual void ClearPosList(CKadelPosList* list);
  virtual void CopyPosList(CKadelPosList* list);
  virtual int GetPosList(CKadelPosList** out);
  virtual CKadelPosList* GetPosListPtr() { return &m_pos; }
  virtual int GetOutPosList(CKadelPosList** out);
  virtual CKadelPosList* GetOutPosListPtr() { return &m_outPos; }
  virtual int DelOutPos(POSITION trk, POSITION blk);
  // Moves each controller or pitch bend that stands on a note-on 5 ticks earlier, dropping
  // older changes of its kind in those ticks; the conductor is left as it is.
  virtual int EditToWrk();
  virtual void Clear();
  // Writes the output work data into the song as one undoable edit: into track `*ids`, a new
  // block when `block` is null, else replacing that block's earlier output.
  virtual int ConvToCEditorRep(POSITION* ids, POSITION block, int* out);

 protected:
  virtual int EditToWrkTrk(CKadelWrkTrk* trk);
  virtual int EditToWrkBlk(CKadelWrkBlk* blk);

 private:
  CKadelWrk* m_midWork;
  IMPEventList* m_list;
  IMPClientServices* m_services;
  CKadelPref* m_pref;
  CKadelPosList m_pos, m_outPos, m_condPos;
};

class CKadelMpLock : public CObject {
 public:
  // Opens an undoable edit "Phrasewise" (write non-zero) or a read bracket; a refusal is shown.
  CKadelMpLock(IMPEventList* list, int write);
  CKadelMpLock(const CKadelMpLock&) = delete;
  // Closes the bracket, and only one this lock opened.
  ~CKadelMpLock() override;
  virtual int GetMode() const { return m_write; }
  virtual HRESULT GetResult() const { return m_result; }

 private:
  IMPEventList* m_list;
  int m_write;
  HRESULT m_result;
  WCHAR* m_undoName;
};

// One event written to the song; the positions are the host's, pointer-sized.
class CKadelEvntID : public CObject {
 public:
  CKadelEvntID() = default;
  CKadelEvntID(POSITION trk, POSITION blk, POSITION evnt) : m_trk(trk), m_blk(blk), m_evnt(evnt) {}
  virtual void GetEvntID(POSITION* trk, POSITION* blk, POSITION* evnt) const {
    if (trk) *trk = m_trk;
    if (blk) *blk = m_blk;
    if (evnt) *evnt = m_evnt;
  }

 private:
  POSITION m_trk = nullptr;
  POSITION m_blk = nullptr;
  POSITION m_evnt = nullptr;
};
