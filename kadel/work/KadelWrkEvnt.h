// CKadelWrkEvnt: one event of the work data (a note, controller, pitch bend, program or voice
// change, system-exclusive or meta event) with its musical position, event number, per-rule
// result arrays, fingering and note-analysis values. _WRK_EVNT reads and writes its MIDI
// content in one step; it owns nothing and its data pointer aliases the event's data.
// Work ticks are 480 to the quarter note. No class derives from the event (nor from the other
// work classes, positions and fingering): calls on one go straight to its own functions.
#pragma once

#include "kadel/shell/KadelPos.h"
#include "kadel/shell/KadelPref.h"
#include "platform/afx/Pool.h"
#include "platform/afx/Array.h"
#include "platform/afx/List.h"

class CKadelWrk;
class CKadelWrkBlk;
class CKadelWrkEvnt;

using CKadelEvntList = CTypedPtrList<CObList, CKadelWrkEvnt*>;
using CKadelIntArray = CArray<int*, int*>;
using CKadelDoubleArray = CArray<double*, double*>;
using CKadelStrListArray = CArray<CStringList*, CStringList*>;

// The no-time marker: no time, no end, nothing found.
inline constexpr int64_t KADEL_NO_TIME = INT64_MAX;

struct _WRK_EVNT {
  BYTE status = 0;
  BYTE post1 = 0, post2 = 0, post3 = 0, post4 = 0;
  DWORD meas = 1, beat = 1, tick = 0;
  int64_t time = 0;
  int64_t gateTime = 0;
  BYTE metaType = 0;
  DWORD length = 0;
  BYTE* data = nullptr;
};

class CKadelWrkEvnt final : public CObject {
  DECLARE_DYNCREATE(CKadelWrkEvnt)
  AFX_POOLED

 public:
  CKadelWrkEvnt() : CKadelWrkEvnt(nullptr, 0) {}
  // Inline, so that a loader making an event and setting its fields at once writes them once.
  CKadelWrkEvnt(CKadelWrkBlk* owner, DWORD evntNo) : m_owner(owner), m_evntNo(evntNo) {}
  CKadelWrkEvnt(const CKadelWrkEvnt&) = delete;
  ~CKadelWrkEvnt() override;
  // Content, data (an own copy), rule arrays, fingering, note info and voice fields; not the
  // owner, list position, number or error kind.
  CKadelWrkEvnt& operator=(const CKadelWrkEvnt& o);

  // ---- data memory ----
  virtual void CreateGmem(DWORD length);
  virtual void CopyGmem(const BYTE* data, DWORD length);
  virtual void DeleteGmem();

  // ---- measure positions ----
  // Times of the measure block from `pos` (null: the head) on, from their measure positions.
  virtual int CalcEvntTime(POSITION& pos);
  virtual int GetEvntTime(DWORD m, DWORD b, DWORD t, int64_t* time);
  // The nearest beat event of the block strictly before `pos` that holds a meter, or null.
  virtual CKadelWrkEvnt* GetPrevBeatEvnt(CKadelWrkBlk* blk, POSITION pos);
  virtual int GetEvntMeas(int64_t time, DWORD* m, DWORD* b, DWORD* t);

  // ---- per-rule arrays (setters and clearers: 1 done, 0 not) ----
  virtual void NewExvArray();
  virtual void NewSearchArray();
  virtual void NewProbArray();
  virtual void NewOutArray();
  virtual void NewErrArray();
  virtual void NewExpEvntListArray();
  virtual void DeleteExvArray();
  virtual void DeleteSearchArray();
  virtual void DeleteProbArray();
  virtual void DeleteOutArray();
  virtual void DeleteErrArray();
  virtual void DeleteExpEvntListArray();
  virtual void CopyExvArray(const CKadelIntArray* src);
  virtual void CopySearchArray(const CKadelIntArray* src);
  virtual void CopyProbArray(const CKadelDoubleArray* src);
  virtual void CopyOutArray(const CKadelIntArray* src);
  virtual void CopyErrArray(const CKadelIntArray* src);
  virtual void CopyExpEvntListArray(const CKadelStrListArray* src);
  virtual void NewFngrInfo();
  virtual void DeleteFngrInfo();

  // ---- content ----
  virtual void Get(_WRK_EVNT& rec) const;
  virtual void GetMeas(DWORD* m, DWORD* b, DWORD* t) const;
  virtual int64_t GetTime() const { return m_time; }
  virtual int64_t GetGateTime() const { return m_gateTime; }
  virtual BYTE GetStatus() const { return m_status; }
  virtual BYTE GetPost1() const { return m_post[0]; }
  virtual BYTE GetPost2() const { return m_post[1]; }
  virtual BYTE GetPost3() const { return m_post[2]; }
  virtual BYTE GetPost4() const { return m_post[3]; }
  virtual BYTE GetMetaType() const { return m_metaType; }
  virtual DWORD GetMeta(BYTE* type, BYTE** data) const;
  virtual DWORD GetSys(BYTE** data) const;
  virtual int GetExv(int index) const;
  virtual int GetSearch(int index) const;
  virtual double GetProb(int index) const;
  virtual int GetOut(int index) const;
  virtual int GetErr(int index) const;
  virtual int GetExpEvntList(int index, CStringList** list) const;
  virtual CStringList* GetExpEvntList(int index) const;
  virtual int GetNoteInfo(int i) const { return m_extra ? m_extra->noteInfo[i] : 0; }
  virtual int GetOutArray(CKadelIntArray** array) const;
  // The event's own output array (made if it was the shared empty one), or null.
  virtual CKadelIntArray* GetOutArray() const;
  virtual int GetVceSet() const { return m_extra ? m_extra->vceSet : 0; }
  virtual int GetVceOtherBlk() const { return m_extra ? m_extra->vceOtherBlk : 0; }
  virtual int GetSelVce() const { return m_extra ? m_extra->selVce : 0; }
  // Stores the record as it is: the event then points at the caller's bytes.
  virtual void Set(_WRK_EVNT rec);
  virtual void SetMeas(int64_t time);
  virtual void SetMeas(DWORD m, DWORD b, DWORD t);
  // The measure position as given; the time stays as it is.
  void StoreMeas(DWORD m, DWORD b, DWORD t) {
    m_meas = m;
    m_beat = b;
    m_tick = t;
  }
  virtual void SetTime(int64_t time, int measFollows = 0) {
    m_time = time;
    if (measFollows) SetMeas(time);
  }
  virtual void SetGateTime(int64_t gate) { m_gateTime = gate; }
  virtual void SetStatus(BYTE status) { m_status = status; }
  virtual void SetPost1(BYTE v) { m_post[0] = v; }
  virtual void SetPost2(BYTE v) { m_post[1] = v; }
  virtual void SetPost3(BYTE v) { m_post[2] = v; }
  virtual void SetPost4(BYTE v) { m_post[3] = v; }
  virtual void SetMetaType(BYTE type) { m_metaType = type; }
  virtual void SetMeta(BYTE type, const BYTE* data, DWORD length);
  virtual void SetSys(const BYTE* data, DWORD length);
  virtual int SetExv(int index, int value);
  virtual int SetSearch(int index, int value);
  virtual int SetProb(int index, double value);
  virtual int SetOut(int index, int value);
  virtual int SetErr(int index, int value);
  // Appends the non-empty texts to the list at the index.
  virtual int SetExpEvntList(int index, const CStringList* texts);
  virtual void SetNoteInfo(int i, int v) {
    if (v || m_extra) Side().noteInfo[i] = v;
  }
  virtual void SetVceSet(int v) {
    if (v || m_extra) Side().vceSet = v;
  }
  virtual void SetVceOtherBlk(int v) {
    if (v || m_extra) Side().vceOtherBlk = v;
  }
  virtual void SetSelVce(int v) {
    if (v || m_extra) Side().selVce = v;
  }
  virtual int ClearExvArray();
  virtual int ClearSearchArray();
  virtual int ClearProbArray();
  virtual int ClearOutArray();
  virtual int ClearErrArray();
  virtual int ClearExpEvntListArray();
  virtual int ClearNoteInfo();

  // ---- links ----
  virtual POSITION GetPosEvnt() const { return m_pos; }
  virtual void GetPos(POSITION* trkPos, POSITION* blkPos, POSITION* evntPos) const;
  virtual void SetPosEvnt(POSITION pos) { m_pos = pos; }
  virtual int DeleteEvntPos();
  // Probability, output and error arrays of another event.
  virtual int RestoreProb(const CKadelWrkEvnt* other);
  // Appends "w<no>:<m>/<b>/<t>, <status>, <params>..." (with the rule values of `index` when
  // `flag` is set and the index is not 0x7FFFFFFF).
  virtual int GetStrList(CStringList& out, DWORD index, int flag);
  virtual void SetErrMsgList();
  virtual void DispErrMsg(CString content, CString detail, CString where, CString info) {}
  virtual int GetOwner(CKadelWrkBlk** owner) const;
  virtual CKadelWrkBlk* GetOwner() const { return m_owner; }
  virtual DWORD GetEvntNo() const { return m_evntNo; }
  virtual void SetEvntNo(DWORD no) { m_evntNo = no; }
  virtual void SetOwner(CKadelWrkBlk* owner) { m_owner = owner; }
  virtual int GetWrkMeasBlk(CKadelWrkBlk** blk) const;
  virtual CKadelWrkBlk* GetWrkMeasBlk() const;
  virtual CKadelFngrInfo* GetFngrInfo() const { return m_hasFngr ? &m_fngrStore : nullptr; }
  // Every field is given: the fingering is there afterwards, whether it was before or not.
  virtual void SetFngrInfo(int pos, BYTE gen, BYTE fng, char cho) {
    m_hasFngr = true;
    m_fngrStore.SetPos(pos);
    m_fngrStore.SetGen(gen);
    m_fngrStore.SetFng(fng);
    m_fngrStore.SetCho(cho);
  }
  virtual void SetFngrInfo(const CKadelFngrInfo* info);
  virtual BYTE GetErrKind() const { return m_errKind; }
  virtual void SetErrKind(BYTE kind) { m_errKind = kind; }

  // The key a position entry of the event keeps: the note number of a note, else 255.
  BYTE GetPosKey() const { return (m_status & 0xF0) == 0x90 ? m_post[0] : 255; }

  // The root reached through owner block and track, or null.
  CKadelWrk* GetRoot() const;
  bool OwnsData() const { return m_bytes && m_bytes->memory; }

 private:
  // What only some events use, made on first use: the rule arrays, the note-analysis values
  // and the voice fields. Without it every rule array is there and empty and every value 0.
  // The rule arrays' own storage is made together when a value first goes into one of them
  // (most events never get one); until then a present array is a shared empty one that is
  // only read. The pointers say whether each is there.
  struct RuleArrays;
  struct Extra {
    AFX_POOLED
    CKadelIntArray* exv;
    CKadelIntArray* search;
    CKadelDoubleArray* prob;
    CKadelIntArray* out;
    CKadelIntArray* err;
    CKadelStrListArray* expEvnt;
    RuleArrays* arrays = nullptr;
    int noteInfo[10] = {};
    int vceSet = 0;
    int vceOtherBlk = 0;
    int selVce = 0;
  };
  // The event's side object, or the shared one of an event without it (only read).
  const Extra& Peek() const;
  // The event's side object, made on first use.
  Extra& Side() const;
  template <class A>
  A* Own(A*& array, A RuleArrays::*which) const;

  // The data bytes of a system-exclusive or meta event: the caller's it points at, or its own
  // global memory. Made with the first bytes set; the other kinds never have any.
  struct Bytes {
    AFX_POOLED
    HGLOBAL memory = nullptr;
    BYTE* ptr = nullptr;
    DWORD length = 0;
  };
  BYTE* DataPtr() const { return m_bytes ? m_bytes->ptr : nullptr; }
  DWORD DataLength() const { return m_bytes ? m_bytes->length : 0; }

  // The measure and the fingering live in the event; the flag says whether the fingering is
  // there. The fields are ordered so that the event fills 96 bytes without gaps: a loaded
  // note writes a line and a half.
  CKadelWrkBlk* m_owner = nullptr;
  POSITION m_pos = nullptr;
  DWORD m_evntNo = 0;
  BYTE m_errKind = 0;
  BYTE m_status = 0;
  BYTE m_metaType = 0;
  bool m_hasFngr = false;
  DWORD m_meas = 1;
  DWORD m_beat = 1;
  DWORD m_tick = 0;
  BYTE m_post[4] = {};
  int64_t m_time = 0;
  int64_t m_gateTime = 0;
  mutable CKadelFngrInfo m_fngrStore;
  Bytes* m_bytes = nullptr;
  mutable Extra* m_extra = nullptr;
};
