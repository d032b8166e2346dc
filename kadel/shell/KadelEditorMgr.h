// CKadelEditorMgr: the host-side manager of one engine: its host interfaces, the beat
// multiplier between host ticks and work ticks, the selection and its mode, what the previous
// write put into the song (its block, or the events it added to an existing block), the
// conductor's recorded start events and the open song edit. The bridge reads it through the
// module-wide context of CKadelEditorUtil.
#pragma once

#include <memory>

#include "interfaces/MPHost.h"
#include "kadel/shell/KadelCash.h"
#include "kadel/shell/KadelPos.h"
#include "kadel/shell/KadelPref.h"
#include "kadel/shell/KadelTransMgr.h"
#include "platform/afx/Object.h"

using CKadelEvntIDList = CTypedPtrList<CObList, CKadelEvntID*>;

class CKadelEditorMgr : public CObject {
 public:
  CKadelEditorMgr(IMPEventList* list, IMPClientServices* services) : m_list(list), m_services(services) {}
  CKadelEditorMgr(const CKadelEditorMgr&) = delete;
  ~CKadelEditorMgr() override;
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


  // ---- the song's blocks and the selection ----
  // One entry per normal and link block of every MIDI track but the conductor.
  virtual int SetBlkPosList();
  virtual CKadelPosList* GetBlkPosList() { return &m_blks; }
  // Copies the selection (one entry per selected block) and finds its first note-on.
  virtual int SetSelectBlkPosList(CKadelPosList* list);
  // Copies the selection (blocks, or events) and computes its time bounds and the three pair
  // scans; the interface arguments are not used, the manager's own are.
  virtual int SetSelectBlkPosList(IMPEventList*, IMPClientServices*, CKadelPosList* list);
  virtual int SetSelectEvntPosList(IMPEventList*, IMPClientServices*, CKadelPosList* list);
  virtual CKadelPosList* GetSelectPosList() { return &m_sel; }
  virtual int64_t GetFirstNoteOnTime() const { return m_firstNoteOn; }
  virtual void SetFirstNoteOnTime(int64_t t) { m_firstNoteOn = t; }
  virtual int GetVoiceState() const { return m_voiceState; }
  virtual void SetVoiceState(int v) { m_voiceState = v; }
  virtual BYTE GetTransMode() const { return m_transMode; }
  virtual void SetTransMode(BYTE mode) { m_transMode = mode; }
  // 1 scans every MIDI track for the song's pairs, 2 leaves muted tracks out.
  virtual void SetInitSep(int sep) { m_initSep = sep; }
  // The song's pairs (with the voices before the first note-on), the selection's tracks' and
  // its notes' pairs (at most six), the latter two with the song's voices; 1 when a scan failed.
  virtual int CalcArrayCh();
  // The first pair (port, ch) that neither the separation table nor the song uses, trying
  // `port` first and never channel 9; 1 found, 0 none.
  virtual int GetEmptyPortCh(CKadelPrefSep* sep, int portCount, DWORD* port, DWORD* ch);
  // The same, counting only tracks that are not muted as using a pair.
  virtual int GetEmptyPortCh2(CKadelPrefSep* sep, int portCount, DWORD* port, DWORD* ch);
  // 0 none, 1 one entry, 2 all on one track, 3 on several tracks each once, 4 a track repeated.
  virtual int IsSelectBlk();
  // ---- the voice set-up before the selection's first note-on ----
  // Copies into `blk` the song's events before the first note-on that set up the voice of
  // (port, ch): for the first work track with the song's other set-up events, for later ones
  // only the pair's channel messages and ZV part changes.
  virtual int OutEvntFirstBlk(CKadelWrk* wrk, CKadelWrkBlk* blk, DWORD ch, DWORD port);
  virtual int OutEvntOtherBlk(CKadelWrk* wrk, CKadelWrkBlk* blk, DWORD ch, DWORD port);
  // The set-up of the channels of selected any-channel tracks that the selection's notes do
  // not use.
  virtual int OutEvntFirstBlkNonCh(CKadelWrk* wrk, CKadelWrkBlk* blk);
  // Marks every event before each block's first note as voice set-up.
  virtual int SearchVceSet(CKadelWrk* wrk);

  // ---- selection queries ----
  // For each song track numbered 0, 1, ... that the selection touches: its position and number.
  // The arrays must be as long as the song's track count; the result is how many were written.
  virtual int GetSelTrk(POSITION* tracks, int* numbers);
  // The first selection entry's track and block; 1 when there is none.
  virtual int GetFirstSelectBlk(POSITION* trk, POSITION* blk);
  // The block of the first selection entry on `trk`; 1 when none.
  virtual int GetSelBlkID(POSITION trk, POSITION* blk);
  // The track's channel (0 first); 1 without event list or track.
  virtual int GetTrkCh(POSITION trk, DWORD* ch);

  // Empties both position lists and resets the first note-on time and the voice state.
  virtual int Clear();

  // ---- what the previous write left in the song ----
  virtual void SetOutTrkID(POSITION trk) { m_outTrk = trk; }
  virtual void SetOutBlkID(POSITION blk) { m_outBlk = blk; }
  virtual POSITION GetOutTrkID() const { return m_outTrk; }
  virtual POSITION GetOutBlkID() const { return m_outBlk; }
  virtual void AddOutEvnt(POSITION trk, POSITION blk, POSITION evnt);
  virtual void ClearOutEvntList();
  virtual CKadelEvntIDList* GetOutEvntList() { return m_outEvnts.get(); }
  // Deletes every event of the out event list from `list`; 1 at the first refusal.
  virtual int DeleteOutEvnt(IMPEventList* list);

  // ---- the write in progress ----
  virtual void SetIsMaster(int on) { m_isMaster = on; }
  virtual int GetIsMaster() const { return m_isMaster; }
  virtual void SetFirstEventTime(int64_t t) { m_firstEvent = t; }
  virtual void SetLastEventTime(int64_t t) { m_lastEvent = t; }
  virtual int64_t GetFirstEventTime() const { return m_firstEvent; }
  virtual int64_t GetLastEventTime() const { return m_lastEvent; }

  // ---- the conductor's meter and tempo events at the song start ----
  virtual void SetIsMeas(int on) { m_isMeas = on; }
  virtual int GetIsMeas() const { return m_isMeas; }
  virtual void SetMeasTrk(POSITION p) { m_measTrk = p; }
  virtual void SetMeasBlk(POSITION p) { m_measBlk = p; }
  virtual void SetMeasEvnt(POSITION p) { m_measEvnt = p; }
  virtual POSITION GetMeasTrk() const { return m_measTrk; }
  virtual POSITION GetMeasBlk() const { return m_measBlk; }
  virtual POSITION GetMeasEvnt() const { return m_measEvnt; }
  virtual void SetIsTempo(int on) { m_isTempo = on; }
  virtual int GetIsTempo() const { return m_isTempo; }
  virtual void SetTempoTrk(POSITION p) { m_tempoTrk = p; }
  virtual void SetTempoBlk(POSITION p) { m_tempoBlk = p; }
  virtual void SetTempoEvnt(POSITION p) { m_tempoEvnt = p; }
  virtual POSITION GetTempoTrk() const { return m_tempoTrk; }
  virtual POSITION GetTempoBlk() const { return m_tempoBlk; }
  virtual POSITION GetTempoEvnt() const { return m_tempoEvnt; }

  // ---- the song edit ----
  // E_FAIL without an event list, E_UNEXPECTED when one is open, else the host's answer.
  virtual HRESULT CreateMpLock(int mode);
  // Closes the edit this manager opened; E_UNEXPECTED when none is.
  virtual HRESULT DeleteMpLock();
  virtual int GetMpLockWR(int*) const { return m_lock ? m_lock->GetMode() : 1; }
  // 1 while a lock that the host accepted is held.
  virtual int HasOpenEdit() const { return m_lock && SUCCEEDED(m_lock->GetResult()) ? 1 : 0; }

  // ---- song changes around a write (inside the caller's edit) ----
  // Every event of a fixed-channel track gets that channel, on the tracks the selection uses.
  virtual int SetEvntChBlkSel();
  virtual int SetEvntChEvntSel();
  virtual int DeleteSelectBlock();
  virtual int DeleteSelectEvent();
  virtual int SetNonSelSelectBlock();
  // Empties every block the selection takes whole (entries without an event); 1 at the first
  // failure.
  int DeleteSelectBlockEvents();

 protected:
  // A new empty list only where `*list` is null; the list's entries and the list deleted, null
  // left in `*list`.
  static void NewPosList(CKadelPosList** list);
  static void DeletePosList(CKadelPosList** list);
  virtual int CalcFirstNoteOnTime(int64_t* out) { return CalcBound(out, 0, 0); }
  virtual int CalcFirstEventTime(int64_t* out) { return CalcBound(out, 1, 0); }
  virtual int CalcLastEventTime(int64_t* out) { return CalcBound(out, 2, 0); }
  virtual int EvntSelCalcFirstNoteOnTime(int64_t* out) { return CalcBound(out, 0, 1); }
  virtual int EvntSelCalcFirstEventTime(int64_t* out) { return CalcBound(out, 1, 1); }
  virtual int EvntSelCalcLastEventTime(int64_t* out) { return CalcBound(out, 2, 1); }
  virtual int IsSelectTrk(POSITION trk);
  // A task-memory copy of `len` bytes; 1 for no data, no length or no memory.
  virtual int AllocData(const BYTE* data, int len, BYTE** out);

  virtual int InsWrkEvnt(CKadelWrk* wrk, CKadelWrkBlk* blk, tagMPEVENT* rec, int64_t offset, int otherBlk,
                         int selVce);

 private:
  int GatherVoice(CKadelWrk* wrk, CKadelWrkBlk* blk, DWORD ch, DWORD port, bool first);
  // kind 0 first note-on, 1 first event, 2 last end; events: the entries name single events.
  int CalcBound(int64_t* out, int kind, int events);
  int GetEmptyPair(CKadelPrefSep* sep, int portCount, DWORD* port, DWORD* ch, int unmutedOnly);
  virtual int BakeTrackChannel(POSITION trk, DWORD ch, int skipSelected);

  IMPEventList* m_list;
  IMPClientServices* m_services;
  BYTE m_selMode = 0;
  LONG m_beatMul = 2;
  CKadelArrayCh m_origi, m_used, m_client;
  CKadelPosList m_blks, m_sel;
  int64_t m_firstNoteOn = 0;
  int m_voiceState = 0;
  BYTE m_transMode = 0;
  int m_initSep = 1;
  POSITION m_outTrk = nullptr, m_outBlk = nullptr;
  std::unique_ptr<CKadelEvntIDList> m_outEvnts;
  int m_isMaster = 0;
  int64_t m_firstEvent = 0, m_lastEvent = 0;
  int m_isMeas = 0, m_isTempo = 0;
  POSITION m_measTrk = nullptr, m_measBlk = nullptr, m_measEvnt = nullptr;
  POSITION m_tempoTrk = nullptr, m_tempoBlk = nullptr, m_tempoEvnt = nullptr;
  std::unique_ptr<CKadelMpLock> m_lock;
};
