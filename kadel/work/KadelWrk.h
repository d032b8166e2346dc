// The work data tree: a root (CKadelWrk) owns work tracks, a track owns work blocks, a block
// owns work events and its conductor lists. The root also keeps the event-position table
// by event number, and the measure arithmetic over its measure block (block 0 of
// track 0). Lists are the framework's, so positions stay valid while others change. The classes
// are final: calls on them go straight to their functions.
#pragma once

#include <vector>

#include "kadel/work/KadelEvntPosTable.h"
#include "kadel/work/KadelWrkCond.h"
#include "kadel/work/KadelWrkEvnt.h"

class CKadelPref;
class CKadelWrkTrk;
class CKadelWrk;

using CKadelTrkList = CTypedPtrList<CObList, CKadelWrkTrk*>;
using CKadelBlkList = CTypedPtrList<CObList, CKadelWrkBlk*>;
using CKadelPosArray = CArray<CKadelPos*, CKadelPos*>;

class CKadelWrkBlk final : public CObject {
 public:
  CKadelWrkBlk(CKadelWrkTrk* owner, DWORD blkNo);
  CKadelWrkBlk(const CKadelWrkBlk&) = delete;
  ~CKadelWrkBlk() override;
  // Name, events (fresh, registered under the same numbers), origins, conductor, part mode,
  // program, bank select and original start time.
  CKadelWrkBlk& operator=(const CKadelWrkBlk& o);

  virtual void CopyPosArray(const CKadelWrkBlk* other);
  virtual int GetStrList(CStringList& out, DWORD index, int flag);
  virtual int MakeWrkEvntList(CKadelEvntList* list, int copy);
  virtual int64_t GetTimeStartOrg() const { return m_timeStartOrg; }
  virtual void SetTimeStartOrg(int64_t t) { m_timeStartOrg = t; }
  virtual int GetEvntNum() const { return m_evnts.GetCount(); }
  virtual POSITION GetHeadPos() const { return m_evnts.GetHeadPosition(); }
  virtual POSITION GetTailPos() const { return m_evnts.GetTailPosition(); }
  // Origin entry i: the host track and block the block was made from.
  virtual void GetPos(DWORD i, POSITION& trkPos, POSITION& blkPos) const;
  virtual POSITION GetPos(int index) const;
  virtual int GetNext(POSITION& pos, CKadelWrkEvnt** out);
  virtual CKadelWrkEvnt* GetNext(POSITION& pos);
  virtual int GetPrev(POSITION& pos, CKadelWrkEvnt** out);
  virtual CKadelWrkEvnt* GetPrev(POSITION& pos);
  virtual int Get(int index, CKadelWrkEvnt** out);
  virtual int Get(POSITION& pos, CKadelWrkEvnt** out);
  virtual CKadelWrkEvnt* GetEvnt(int index);
  virtual CKadelWrkEvnt* Get(POSITION pos);
  // Insertion records the position in the event; with `reg` also registers its number.
  virtual POSITION AddHead(CKadelWrkEvnt* e, int reg);
  virtual POSITION AddTail(CKadelWrkEvnt* e, int reg);
  // In time order; notes of one time in ascending note order.
  virtual POSITION Sort(CKadelWrkEvnt* e, int reg);
  virtual POSITION Move(CKadelWrkEvnt* e);
  // Before every event of its time.
  virtual POSITION SortBefore(CKadelWrkEvnt* e, int reg);
  virtual POSITION InsertAfter(POSITION& pos, CKadelWrkEvnt* e, int reg);
  virtual POSITION InsertBefore(POSITION& pos, CKadelWrkEvnt* e, int reg);
  virtual POSITION Find(CKadelWrkEvnt* e) const { return m_evnts.Find(e); }
  virtual void Remove(CKadelWrkEvnt* e, POSITION start);
  virtual void Remove(POSITION& pos);
  virtual void RemoveAll() { m_evnts.RemoveAll(); }
  virtual int GetEvntList(CKadelEvntList** out);
  virtual CKadelEvntList* GetEvntList() { return &m_evnts; }
  virtual int GetOwner(CKadelWrkTrk** out) const;
  virtual CKadelWrkTrk* GetOwner() const { return m_owner; }
  virtual int GetWrk(CKadelWrk** out) const;
  virtual CKadelWrk* GetWrk() const;
  virtual DWORD GetBlkNo() const { return m_blkNo; }
  virtual void SetBlkNo(DWORD no) { m_blkNo = no; }
  virtual DWORD GetMidiBlkNo() const { return m_midiBlkNo; }
  virtual void SetMidiBlkNo(DWORD no) { m_midiBlkNo = no; }
  virtual CString GetBlkName() const { return m_name; }
  virtual CString& BlkName() { return m_name; }
  virtual void SetBlkName(CString name) { m_name = name; }
  virtual int SetEvntPos(CKadelWrkEvnt* e);
  virtual int ResetEvntPos(CKadelWrkEvnt* e);
  // Conductor lists: see KadelWrkCond.h.
  virtual int SetCondPos(CKadelWrkEvnt* e);
  virtual int DelCondPos(_WRK_EVNT& kind, int64_t from, int64_t to);
  virtual int DelCondPos(CKadelWrkEvnt* e, int64_t from, int64_t to);
  virtual int ShiftCondPos(_WRK_EVNT& kind, int64_t from, int64_t to, short shift);
  virtual int ShiftCondPos(CKadelWrkEvnt* e, int64_t from, int64_t to, short shift);
  virtual int GetCondPos(_WRK_EVNT kind, int64_t time, LONG* first, LONG* second, LONG* third);
  virtual int GetCondPos(CKadelWrkEvnt* e, int64_t time, LONG* first, LONG* second, LONG* third);
  virtual int GetNextCondPos(_WRK_EVNT kind, int64_t time, LONG* first, LONG* second);
  virtual int GetNextCondPos(CKadelWrkEvnt* e, int64_t time, LONG* first, LONG* second);
  virtual BYTE GetPartMode() const { return m_partMode; }
  virtual void SetPartMode(BYTE mode) { m_partMode = mode; }
  virtual int GetTrkNoBlkNo(DWORD* trkNo, DWORD* blkNo) const;
  virtual BYTE GetProNo() const { return m_proNo; }
  virtual BYTE GetBSelMsb() const { return m_bselMsb; }
  virtual BYTE GetBSelLsb() const { return m_bselLsb; }
  virtual int GetOutVceSet() const { return m_outVceSet; }
  virtual int IsPos(POSITION trkPos, POSITION blkPos) const;
  virtual CKadelPosArray* GetOrigPosArray() { return &m_orig; }
  virtual void SetPos(POSITION trkPos, POSITION blkPos);
  virtual void SetPos(DWORD i, POSITION trkPos, POSITION blkPos);
  virtual void SetProNo(BYTE v) { m_proNo = v; }
  virtual void SetBSelMsb(BYTE v) { m_bselMsb = v; }
  virtual void SetBSelLsb(BYTE v) { m_bselLsb = v; }
  virtual void SetOutVceSet(int v) { m_outVceSet = v; }
  virtual int64_t GetStartTime() const;
  virtual int64_t GetEndTime() const;
  virtual void Clear();
  virtual int GetCount() const { return m_evnts.GetCount(); }
  virtual POSITION GetPosBlk() const { return m_posBlk; }
  virtual void SetPosBlk(POSITION pos) { m_posBlk = pos; }
  virtual int GetCond(CKadelWrkCond** out) const;
  virtual CKadelWrkCond* GetCond() const { return m_cond; }
  virtual void ClearEvntList();
  virtual void ClearPosArray();
  virtual void CopyEvntList(const CKadelEvntList* src);
  virtual void DeleteEvntList() { ClearEvntList(); }
  virtual void DeletePosArray() { ClearPosArray(); }

 private:
  POSITION Place(POSITION pos, bool after, CKadelWrkEvnt* e, int reg);

  CKadelWrkTrk* m_owner;
  POSITION m_posBlk = nullptr;
  CKadelEvntList m_evnts;
  CKadelWrkCond* m_cond = nullptr;
  DWORD m_blkNo;
  CString m_name;
  BYTE m_partMode = 0;
  CKadelPosArray m_orig;
  DWORD m_midiBlkNo;
  BYTE m_proNo = 0;
  BYTE m_bselMsb = 0;
  BYTE m_bselLsb = 0;
  int m_outVceSet = 1;
  int64_t m_timeStartOrg = 0;
};

class CKadelWrkTrk final : public CObject {
 public:
  CKadelWrkTrk(CKadelWrk* owner, DWORD trkNo, DWORD ch, DWORD port);
  CKadelWrkTrk(const CKadelWrkTrk&) = delete;
  ~CKadelWrkTrk() override;
  // Name, channels and ports, and fresh copies of the blocks.
  CKadelWrkTrk& operator=(const CKadelWrkTrk& o);

  virtual int GetStrList(CStringList& out, DWORD index, int flag);
  virtual int MakeWrkEvntList(CKadelEvntList* list, int copy);
  virtual int NewBlk(CKadelWrkBlk** out);
  virtual CKadelWrkBlk* NewBlk();
  virtual int GetCount() const { return m_blks.GetCount(); }
  virtual POSITION GetHeadPos() const { return m_blks.GetHeadPosition(); }
  virtual POSITION GetTailPos() const { return m_blks.GetTailPosition(); }
  virtual POSITION GetPos(int index) const;
  virtual int GetNext(POSITION& pos, CKadelWrkBlk** out);
  virtual CKadelWrkBlk* GetNext(POSITION& pos);
  virtual int GetPrev(POSITION& pos, CKadelWrkBlk** out);
  virtual CKadelWrkBlk* GetPrev(POSITION& pos);
  virtual int Get(DWORD blkNo, CKadelWrkBlk** out);
  virtual int Get(int index, CKadelWrkBlk** out);
  virtual int Get(POSITION& pos, CKadelWrkBlk** out);
  virtual CKadelWrkBlk* GetBlkAt(int index);
  virtual CKadelWrkBlk* GetBlk(DWORD blkNo);
  virtual CKadelWrkBlk* Get(POSITION pos);
  virtual int GetIndex(const CKadelWrkBlk* b) const;
  virtual POSITION AddHead(CKadelWrkBlk* b);
  virtual POSITION AddTail(CKadelWrkBlk* b);
  virtual POSITION InsertAfter(POSITION& pos, CKadelWrkBlk* b);
  virtual POSITION InsertBefore(POSITION& pos, CKadelWrkBlk* b);
  virtual POSITION Find(CKadelWrkBlk* b) const { return m_blks.Find(b); }
  virtual void Remove(CKadelWrkBlk* b, POSITION start);
  virtual void Remove(POSITION& pos);
  virtual void RemoveAll() { m_blks.RemoveAll(); }
  virtual int GetBlkList(CKadelBlkList** out);
  virtual CKadelBlkList* GetBlkList() { return &m_blks; }
  virtual int GetOwner(CKadelWrk** out) const;
  virtual CKadelWrk* GetOwner() const { return m_owner; }
  virtual DWORD GetTrkNo() const { return m_trkNo; }
  virtual void SetTrkNo(DWORD v) { m_trkNo = v; }
  virtual DWORD GetOrigTrkNo() const { return m_origTrkNo; }
  virtual void SetOrigTrkNo(DWORD v) { m_origTrkNo = v; }
  virtual DWORD GetMidiTrkNo() const { return m_midiTrkNo; }
  virtual void SetMidiTrkNo(DWORD v) { m_midiTrkNo = v; }
  virtual DWORD GetCh() const { return m_ch; }
  virtual void SetCh(DWORD v) { m_ch = v; }
  virtual DWORD GetOrigCh() const { return m_origCh; }
  virtual void SetOrigCh(DWORD v) { m_origCh = v; }
  virtual DWORD GetPort() const { return m_port; }
  virtual void SetPort(DWORD v) { m_port = v; }
  virtual DWORD GetOrigPort() const { return m_origPort; }
  virtual void SetOrigPort(DWORD v) { m_origPort = v; }
  virtual CString GetTrkName() const { return m_name; }
  virtual CString& TrkName() { return m_name; }
  virtual void SetTrkName(CString name) { m_name = name; }
  virtual int64_t GetStartTime() const;
  virtual int64_t GetEndTime() const;
  virtual int GetEvntNum() const;
  virtual void Clear() { ClearBlkList(); }
  virtual POSITION GetPosTrk() const { return m_posTrk; }
  virtual void SetPosTrk(POSITION pos) { m_posTrk = pos; }
  virtual void ClearBlkList();
  virtual void CopyBlkList(const CKadelBlkList* src);
  virtual void DeleteBlkList() { ClearBlkList(); }
  // The lowest unused block number 0 to 31; 32 when none.
  virtual DWORD GetFreeBlkNo() const;

 private:
  CKadelWrk* m_owner;
  POSITION m_posTrk = nullptr;
  CKadelBlkList m_blks;
  DWORD m_trkNo;
  DWORD m_origTrkNo;
  DWORD m_ch;
  DWORD m_origCh;
  DWORD m_port;
  DWORD m_origPort;
  CString m_name;
  DWORD m_midiTrkNo;
};

class CKadelWrk final : public CObject {
 public:
  CKadelWrk();
  CKadelWrk(const CKadelWrk&) = delete;
  ~CKadelWrk() override;
  // A full copy whose event-position array reaches the copied events under the same numbers.
  CKadelWrk& operator=(const CKadelWrk& o);

  // ---- measure arithmetic over the measure block ----
  virtual int GetEvntTime(DWORD m, DWORD b, DWORD t, int64_t* time) const;
  virtual int GetEvntMeas(int64_t time, DWORD* m, DWORD* b, DWORD* t) const;
  // While held (holds nest), GetEvntMeas answers from a table of the measure block's beats,
  // made at the first lookup, instead of walking the block and decoding its beats for every
  // time: for long runs of lookups while the measure block stays as it is, such as reading a
  // song's notes. Whoever edits the measure block while holding drops the table; a new measure
  // block, Clear and the last release drop it too. Answers are the walk's own.
  virtual void HoldMeasMap() { ++m_measHolds; }
  struct MeasSpan;
  // GetEvntMeas that keeps the span of its answer: while the work is held and the time lies in
  // the span, the table is not looked up again. Not held, a plain GetEvntMeas.
  inline int GetEvntMeas(int64_t time, DWORD* m, DWORD* b, DWORD* t, MeasSpan* span) const;
  virtual void ReleaseMeasMap();
  virtual void DropMeasMap();

  virtual int GetStrList(CStringList& out, DWORD index, int flag);
  // Numbers every event anew in time order.
  virtual int Renumber();
  virtual int MergeBlk();
  virtual int SetFngrInfo(CKadelWrk* other);
  virtual int SetFngrInfo(CStringList& lines);
  virtual int SetPortChNum(CKadelPref* pref);
  virtual int UsedPortCh(DWORD port, DWORD ch);
  virtual void DispErrMsg(CString content, CString className, CString member, CString detail) {}

  // ---- tracks ----
  virtual int NewTrk(BYTE kind, CKadelWrkTrk** out);
  virtual CKadelWrkTrk* NewTrk(BYTE kind);
  virtual int GetCount() const { return m_trks.GetCount(); }
  virtual POSITION GetHeadPos() const { return m_trks.GetHeadPosition(); }
  virtual POSITION GetTailPos() const { return m_trks.GetTailPosition(); }
  virtual POSITION GetPos(int index) const;
  virtual int GetNext(POSITION& pos, CKadelWrkTrk** out);
  virtual CKadelWrkTrk* GetNext(POSITION& pos);
  virtual int GetPrev(POSITION& pos, CKadelWrkTrk** out);
  virtual CKadelWrkTrk* GetPrev(POSITION& pos);
  virtual int Get(DWORD trkNo, CKadelWrkTrk** out);
  virtual int Get(int index, CKadelWrkTrk** out);
  virtual int Get(POSITION& pos, CKadelWrkTrk** out);
  virtual CKadelWrkTrk* GetTrk(DWORD trkNo);
  virtual CKadelWrkTrk* GetTrkAt(int index);
  virtual CKadelWrkTrk* Get(POSITION pos);
  virtual int GetOrigTrk(DWORD origNo, CKadelWrkTrk** out);
  virtual CKadelWrkTrk* GetOrigTrk(DWORD origNo);
  virtual int GetOrigTrkIndex(DWORD origNo) const;
  virtual DWORD GetTrkNo(int index) const;
  virtual DWORD GetBlkNo(int trkIndex, int blkIndex) const;
  virtual DWORD GetWorksTrkNo(int index) const;
  virtual DWORD GetWorksBlkNo(int trkIndex, int blkIndex) const;
  virtual CString GetWorksBlkName(int trkIndex, int blkIndex) const;
  virtual int GetIndex(const CKadelWrkTrk* t) const;
  virtual POSITION AddHead(CKadelWrkTrk* t);
  virtual POSITION AddTail(CKadelWrkTrk* t);
  // By track number, after the last track whose number is not greater.
  virtual POSITION Sort(CKadelWrkTrk* t);
  virtual POSITION InsertAfter(POSITION& pos, CKadelWrkTrk* t);
  virtual POSITION InsertBefore(POSITION& pos, CKadelWrkTrk* t);
  virtual POSITION Find(CKadelWrkTrk* t) const { return m_trks.Find(t); }
  virtual void Remove(CKadelWrkTrk* t, POSITION start);
  virtual void Remove(POSITION& pos);
  virtual void RemoveAll() { m_trks.RemoveAll(); }
  virtual int GetTrkList(CKadelTrkList** out);
  virtual CKadelTrkList* GetTrkList() { return &m_trks; }
  // Over tracks other than track number 0.
  virtual int64_t GetStartTime() const;
  virtual int64_t GetEndTime() const;
  virtual void Clear();
  virtual int GetEvntNum();
  virtual int GetMeasBlk(CKadelWrkBlk** out) const;
  virtual CKadelWrkBlk* GetMeasBlk() const { return m_measBlk; }
  virtual void SetMeasBlk(CKadelWrkBlk* blk) {
    m_measBlk = blk;
    DropMeasMap();
  }
  virtual int GetEvntPosArray(CKadelEvntPosTable** out);
  virtual CKadelEvntPosTable* GetEvntPosArray() { return &m_evntPos; }

  // ---- event numbers and the event-position array ----
  virtual int GetOutArray(DWORD no, CKadelIntArray** out);
  virtual CKadelIntArray* GetOutArray(DWORD no);
  virtual int SetEvntPos(CKadelWrkEvnt* e);
  // SetEvntPos for an event already in its block's list, given the positions of its track
  // and block in their lists (a loader adding a block's events has them once for all).
  // A number whose slot in the table's plain array is free is entered where this is called.
  int SetEvntPos(CKadelWrkEvnt* e, POSITION trkPos, POSITION blkPos) {
    const DWORD no = e->GetEvntNo();
    if (no <= kMaxEvntNo && m_evntPos.IsFreeNear(no)) [[likely]] {
      m_evntPos.SetFreeNear(no, new CKadelPos(trkPos, blkPos, e->GetPosEvnt(), e, e->GetPosKey()));
      if (static_cast<int>(no) > m_maxEvntNo) m_maxEvntNo = static_cast<int>(no);
      return 0;
    }
    return SetEvntPosSlow(e, trkPos, blkPos);
  }
  // The highest event number: the table's int arithmetic keeps numbers up to it exact, with
  // room to hand out the next.
  static constexpr DWORD kMaxEvntNo = 0x7FFFFFF0;
  // Room ahead in the event-position table for about `count` more numbers after those its
  // plain array holds: numbers then handed out in turn grow it without moving it. Nothing else
  // changes.
  void ExpectEvntNos(size_t count);
  virtual int ResetEvntPos(CKadelWrkEvnt* e);
  virtual int ResetEvntPos(DWORD no, CKadelWrkEvnt* e, int flag);
  virtual int DeleteEvntPos(CKadelWrkEvnt* e);
  virtual int IsEvntPos(const CKadelWrkEvnt* e) const;
  virtual int GetEvntPos(CKadelWrkEvnt* e, CKadelPos** out);
  virtual int GetEvntPos(DWORD no, CKadelWrkEvnt** e);
  virtual int GetEvntPos(DWORD no, CKadelWrkEvnt** e, CKadelWrkEvnt** ref);
  virtual DWORD GetFreeEvntNo() const;
  virtual DWORD GetFreeEvntNo(DWORD no) const;
  // The highest number registered so far, and giving it back: an event registered only to be
  // taken out again at once (a record that turns out to be no event of the block) leaves the
  // numbering as it found it.
  int GetMaxEvntNo() const { return m_maxEvntNo; }
  void RestoreMaxEvntNo(int no) { m_maxEvntNo = no; }
  virtual int ResetAllEvntPos();
  // The event of a number through the tree; with treeOnly 0 falling back to the entry's link.
  virtual CKadelWrkEvnt* GetEvntOf(DWORD no, int treeOnly) const;
  virtual int GetEvntInEvntPosArray(DWORD no, CKadelWrkEvnt** out) const;
  virtual int GetEvnt(POSITION trk, POSITION blk, POSITION evnt, CKadelWrkEvnt** out) const;
  virtual CKadelWrkEvnt* GetEvnt(POSITION trk, POSITION blk, POSITION evnt) const;
  virtual int GetAreaEvntInEvntPosArray(int64_t from, int64_t to, int notesOnly, CKadelEvntList* list) const;
  virtual int GetSameMeasEvntInEvntPosArray(DWORD meas, int notesOnly, CKadelEvntList* list) const;
  virtual int GetFirstEvntInEvntPosArray(int n, int notesOnly, CKadelEvntList* list) const;
  virtual int GetLastEvntInEvntPosArray(int n, int notesOnly, CKadelEvntList* list) const;
  virtual CKadelWrkEvnt* GetFirstEvntInEvntPosArray(int notesOnly) const;
  virtual CKadelWrkEvnt* GetLastEvntInEvntPosArray(int notesOnly) const;
  virtual CKadelWrkEvnt* GetFirstMeasEvntInEvntPosArray(int64_t time, int64_t shift, int notesOnly) const;
  virtual CKadelWrkEvnt* GetFirstMeasEvntInEvntPosArray(int64_t time, int notesOnly) const;
  virtual CKadelWrkEvnt* GetFirstMeasEvntInEvntPosArray(const CKadelWrkEvnt* e, int notesOnly) const;
  virtual CKadelWrkEvnt* GetLastMeasEvntInEvntPosArray(int64_t time, int64_t shift, int notesOnly) const;
  virtual CKadelWrkEvnt* GetLastMeasEvntInEvntPosArray(int64_t time, int notesOnly) const;
  virtual CKadelWrkEvnt* GetLastMeasEvntInEvntPosArray(const CKadelWrkEvnt* e, int notesOnly) const;
  virtual int GetNextEvntInEvntPosArray(DWORD no, int notesOnly, CKadelWrkEvnt** out) const;
  virtual CKadelWrkEvnt* GetNextEvntInEvntPosArray(DWORD no, int notesOnly) const;
  virtual int GetNextEvntInEvntPosArray(DWORD no, int n, int notesOnly, CKadelWrkEvnt** out) const;
  virtual CKadelWrkEvnt* GetNextEvntInEvntPosArray(DWORD no, int n, int notesOnly) const;
  virtual int GetNextEvntInEvntPosArray(DWORD no, int n, int notesOnly, CKadelEvntList* list) const;
  virtual int GetPrevEvntInEvntPosArray(DWORD no, int notesOnly, CKadelWrkEvnt** out) const;
  virtual CKadelWrkEvnt* GetPrevEvntInEvntPosArray(DWORD no, int notesOnly) const;
  virtual int GetPrevEvntInEvntPosArray(DWORD no, int n, int notesOnly, CKadelWrkEvnt** out) const;
  virtual CKadelWrkEvnt* GetPrevEvntInEvntPosArray(DWORD no, int n, int notesOnly) const;
  virtual int GetPrevEvntInEvntPosArray(DWORD no, int n, int notesOnly, CKadelEvntList* list) const;
  virtual int GetNextTimeInEvntPosArray(DWORD time, int notesOnly, CKadelWrkEvnt** out) const;
  virtual int GetPrevRestInEvntPosArray(DWORD no, int64_t* rest) const;
  virtual CKadelWrkEvnt* GetPrevOverlapNote(DWORD no, int64_t minOverlap) const;
  virtual CKadelWrkEvnt* GetNextOverlapNote(DWORD no, int64_t minOverlap) const;
  virtual int IsChangeEvntNo() const { return m_changeEvntNo; }
  virtual void ChangeEvntNo(int on) { m_changeEvntNo = on; }
  virtual int GetMaxPartNum() const { return m_maxPartNum; }
  virtual void SetMaxPartNum(int n) { m_maxPartNum = n; }

  virtual void ClearTrkList();
  virtual void CopyTrkList(const CKadelTrkList* src);
  virtual void DeleteTrkList() { ClearTrkList(); }
  virtual void ClearEvntPosArray(int withFree);
  virtual void DeleteEvntPosArray() { ClearEvntPosArray(1); }
  virtual int MakeWrkEvntList(CKadelEvntList* list, int copy);
  virtual int RemakeEvntPosArray(CKadelEvntList* list);
  virtual int AssignWrk();
  virtual int RestoreProb(CKadelWrk* other);
  virtual int DivWrkTrkList(CKadelTrkList* all, CKadelTrkList* normal, CKadelTrkList* drumTen, CKadelTrkList* drumOther);
  virtual int NormalAssign(int maxParts, CKadelTrkList* normal, int skip, int* used);
  virtual int DrumAssign(int maxParts, CKadelTrkList* tracks, int* used);
  virtual int GetFreeDrumTrkNo(int maxParts, int* used, DWORD* no);
  // The lowest free track number for a kind (0: not 10; 1 to 5: 10); 16 when none.
  virtual DWORD GetFreeTrkNo(BYTE kind) const;

  // A beat of the measure block: its time, position and meter. A beat of the held table also
  // keeps the reciprocals of its measure and beat lengths (0: divide plainly).
  struct MeasBeat {
    int64_t time;
    DWORD m, b, t, n, q;
    uint64_t perMeas = 0, perBeat = 0;
  };
  // The beat a held lookup found and the times it answers for, `from` up to (not including)
  // `until`; without a beat the plain grid. It stays good while the table it was read from
  // (`table`, counted from 1) does. It keeps its last answer (`at`: its time): from there a
  // later time of the span whose position the beat gives as a plain count of ticks, beats and
  // measures (from `stepFrom` up to `stepUntil`) is reached by counting on.
  struct MeasSpan {
    MeasBeat beat{};
    bool found = false;
    int64_t from = 0, until = 0;
    unsigned table = 0;
    int64_t stepFrom = 0, stepUntil = 0;
    int64_t at = INT64_MAX;
    DWORD m = 0, b = 0, t = 0;

    bool CountsTo(int64_t time) const { return at <= time && at >= stepFrom && time < stepUntil; }
    // Events mostly lie less than a beat apart: a carry of one needs no division.
    void CountOn(int64_t time) {
      uint64_t tick = t + static_cast<uint64_t>(time - at);
      if (tick >= beat.q) {
        uint64_t beats = b - 1;
        if (tick < 2 * uint64_t{beat.q}) {
          tick -= beat.q;
          ++beats;
        } else {
          beats += tick / beat.q;
          tick %= beat.q;
        }
        if (beats >= beat.n) {
          if (beats < 2 * uint64_t{beat.n}) {
            ++m;
            beats -= beat.n;
          } else {
            m += static_cast<DWORD>(beats / beat.n);
            beats %= beat.n;
          }
        }
        b = static_cast<DWORD>(beats + 1);
      }
      t = static_cast<DWORD>(tick);
      at = time;
    }
  };
  // A valid beat event's entry (false: not a beat, or one holding no meter, too short or of
  // no beats, which every conversion between times and positions passes over).
  static bool ReadMeasBeat(const CKadelWrkEvnt* e, MeasBeat* out);

 private:
  // The reachable event of an entry for the searches (null when it is gone).
  CKadelWrkEvnt* Reach(int no, int notesOnly) const;

  // The beat the walk over the measure block finds for a time (false: none, the plain grid).
  bool FindMeasBeat(int64_t time, MeasBeat* out) const;
  void MakeMeasMap() const;
  // The index of the held table's beat for a time (made first when needed); its size for none.
  size_t HeldMeasBeat(int64_t time) const;
  // GetEvntMeas through a span that cannot count on to the time.
  int GetSpanMeas(int64_t time, DWORD* m, DWORD* b, DWORD* t, MeasSpan* span) const;

  CKadelTrkList m_trks;
  CKadelWrkBlk* m_measBlk = nullptr;
  int m_measHolds = 0;
  // The held table: the beats a lookup can find, in rising time; the last one found first.
  mutable std::vector<MeasBeat> m_measMap;
  mutable bool m_measMapMade = false;
  mutable size_t m_measLast = 0;
  // Counts the tables made, so that a span knows whether its table is still the one held.
  mutable unsigned m_measTables = 0;
  int SetEvntPosSlow(CKadelWrkEvnt* e, POSITION trkPos, POSITION blkPos);
  CKadelEvntPosTable m_evntPos;
  DWORD m_evntNum = 0;
  int m_changeEvntNo = 0;
  int m_maxPartNum = 16;
  int m_maxEvntNo = 0;
};

// A hold on a work's measure table: while it holds, the work answers GetEvntMeas from its
// table of beats instead of walking the measure block, so the block must stay as it is (a load
// of the other blocks, a read of the tracks after the conductor). Released when it goes.
class CKadelMeasHold {
 public:
  // Holds at once unless `now` is false; then Hold() starts it.
  explicit CKadelMeasHold(CKadelWrk* wrk, bool now = true);
  ~CKadelMeasHold() { Release(); }
  CKadelMeasHold(const CKadelMeasHold&) = delete;
  CKadelMeasHold& operator=(const CKadelMeasHold&) = delete;
  void Hold();
  void Release();
  // The work's answer; 1 without a work or when it has no measure block. Times that stay
  // between the beat of the last answer and the next beat (a block's events in time order)
  // need no lookup in the table.
  int GetEvntMeas(int64_t time, DWORD* m, DWORD* b, DWORD* t) const {
    return m_wrk ? m_wrk->GetEvntMeas(time, m, b, t, &m_span) : 1;
  }

 private:
  CKadelWrk* m_wrk;
  bool m_held = false;
  mutable CKadelWrk::MeasSpan m_span;
};

namespace zep::kadel {
// The positions of an event's track, block and of the event itself in their lists (null where
// it has none): CKadelWrkEvnt::GetPos, inline for the registration of every event.
inline void TreePos(const CKadelWrkEvnt* e, POSITION* trkPos, POSITION* blkPos, POSITION* evntPos) {
  CKadelWrkBlk* blk = e->GetOwner();
  CKadelWrkTrk* trk = blk ? blk->GetOwner() : nullptr;
  if (evntPos) *evntPos = e->GetPosEvnt();
  if (blkPos) *blkPos = blk ? blk->GetPosBlk() : nullptr;
  if (trkPos) *trkPos = trk ? trk->GetPosTrk() : nullptr;
}
}  // namespace zep::kadel

int CKadelWrk::GetEvntMeas(int64_t time, DWORD* m, DWORD* b, DWORD* t, MeasSpan* span) const {
  if (!span || m_measHolds <= 0 || !m_measBlk || !m_measMapMade || span->table != m_measTables ||
      !span->CountsTo(time))
    return GetSpanMeas(time, m, b, t, span);
  span->CountOn(time);
  if (m) *m = span->m;
  if (b) *b = span->b;
  if (t) *t = span->t;
  return 0;
}
