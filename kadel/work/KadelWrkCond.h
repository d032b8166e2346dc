// CKadelWrkCond: per work block, time-sorted copies of the events that set a state (beat,
// meter, tempo, pitch-bend range, expression, last note, voice), at most one per time, so that
// the value in force at any time can be read. The copies carry the owner block and number of
// the event they were copied from; they sit in no block and in no event-position array.
#pragma once

#include "kadel/work/KadelWrkEvnt.h"

class CKadelWrkCond : public CObject {
 public:
  enum Kind { kBeat, kMeter, kTempo, kPbRange, kExpr, kNote, kVoice, kKinds };

  explicit CKadelWrkCond(CKadelWrk* root);
  CKadelWrkCond(const CKadelWrkCond&) = delete;
  ~CKadelWrkCond() override;
  CKadelWrkCond& operator=(const CKadelWrkCond& o);

  virtual void Clear();
  // In force at `time` (the last not later): 0 found, 1 none.
  virtual int GetEvntBeat(int64_t time, CKadelWrkEvnt** out) { return GetEvnt(m_lists[kBeat], time, out); }
  virtual int GetEvntMeter(int64_t time, CKadelWrkEvnt** out) { return GetEvnt(m_lists[kMeter], time, out); }
  virtual int GetEvntTempo(int64_t time, CKadelWrkEvnt** out) { return GetEvnt(m_lists[kTempo], time, out); }
  virtual int GetEvntPbRange(int64_t time, CKadelWrkEvnt** out) { return GetEvnt(m_lists[kPbRange], time, out); }
  virtual int GetEvntExpr(int64_t time, CKadelWrkEvnt** out) { return GetEvnt(m_lists[kExpr], time, out); }
  virtual int GetEvntNote(int64_t time, CKadelWrkEvnt** out) { return GetEvnt(m_lists[kNote], time, out); }
  virtual int GetEvntVoice(int64_t time, CKadelWrkEvnt** out) { return GetEvnt(m_lists[kVoice], time, out); }
  // The first strictly later / the last strictly earlier.
  virtual int GetNextEvnt(Kind k, int64_t time, CKadelWrkEvnt** out) { return GetNextEvnt(m_lists[k], time, out); }
  virtual int GetPrevEvnt(Kind k, int64_t time, CKadelWrkEvnt** out) { return GetPrevEvnt(m_lists[k], time, out); }
  virtual int SetEvnt(Kind k, const CKadelWrkEvnt* e) { return AddEvnt(m_lists[k], e); }
  virtual int DelEvnt(Kind k, int64_t from, int64_t to) { return DelEvnt(m_lists[k], from, to); }
  // The same by kind name, each group over the seven kinds in their order: GetNextEvntBeat ..
  // GetNextEvntVoice, GetPrevEvntBeat .., SetEvntBeat .. (a copy at its time), DelEvntBeat ..
  // (the copies from `from` to `to`).
#define KADEL_COND_KINDS(X) \
  X(Beat, kBeat) X(Meter, kMeter) X(Tempo, kTempo) X(PbRange, kPbRange) X(Expr, kExpr) X(Note, kNote) X(Voice, kVoice)
#define KADEL_COND_NEXT(Name, k) \
  virtual int GetNextEvnt##Name(int64_t time, CKadelWrkEvnt** out) { return GetNextEvnt(m_lists[k], time, out); }
#define KADEL_COND_PREV(Name, k) \
  virtual int GetPrevEvnt##Name(int64_t time, CKadelWrkEvnt** out) { return GetPrevEvnt(m_lists[k], time, out); }
#define KADEL_COND_SET(Name, k) \
  virtual int SetEvnt##Name(const CKadelWrkEvnt* e) { return AddEvnt(m_lists[k], e); }
#define KADEL_COND_DEL(Name, k) \
  virtual int DelEvnt##Name(int64_t from, int64_t to) { return DelEvnt(m_lists[k], from, to); }
  KADEL_COND_KINDS(KADEL_COND_NEXT)
  KADEL_COND_KINDS(KADEL_COND_PREV)
  KADEL_COND_KINDS(KADEL_COND_SET)
  KADEL_COND_KINDS(KADEL_COND_DEL)
#undef KADEL_COND_NEXT
#undef KADEL_COND_PREV
#undef KADEL_COND_SET
#undef KADEL_COND_DEL
#undef KADEL_COND_KINDS
  virtual int ShiftEvntPbRange(int64_t from, int64_t to, short shift);
  virtual void ClearEvntList(CKadelEvntList* list);
  virtual void CopyEvntList(const CKadelEvntList* src, CKadelEvntList* dst);
  virtual void DeleteEvntList(CKadelEvntList*& list);
  virtual int GetEvnt(CKadelEvntList* list, int64_t time, CKadelWrkEvnt** out);
  virtual int GetNextEvnt(CKadelEvntList* list, int64_t time, CKadelWrkEvnt** out);
  virtual int GetPrevEvnt(CKadelEvntList* list, int64_t time, CKadelWrkEvnt** out);
  // A copy at its time; an existing one at the same time takes the new values.
  virtual int AddEvnt(CKadelEvntList* list, const CKadelWrkEvnt* e);
  virtual int DelEvnt(CKadelEvntList* list, int64_t from, int64_t to);

  CKadelEvntList* GetList(Kind k) const { return m_lists[k]; }
  // The root the lists were made for.
  CKadelWrk* GetWrk() const { return m_root; }
  // The kind whose list an event's content belongs to, or -1.
  static int KindOf(const _WRK_EVNT& rec);

 private:
  CKadelWrk* m_root;
  CKadelEvntList* m_lists[kKinds];
};
