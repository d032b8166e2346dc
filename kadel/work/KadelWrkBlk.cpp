/*
 * Holds a block's events as one list and keeps the links around it in step: an event's recorded
 * position, the work's event-position table, the conductor lists and the origin entries.
 * Insertions run through Place, which links the event, lets it record its position and registers
 * its number on request. Work-level calls climb from block to track to work, so a block without an
 * owner has no table to register in and no conductor lists. Conductor calls first sort a record
 * into a kind, then ask m_cond, and GetCondPos turns the event found into plain numbers or
 * defaults.
 */
#include "kadel/shell/KadelUtil.h"
#include "kadel/work/KadelWrk.h"
#include "kadel/work/KadelWrkUtil.h"
#include "kadel/work/ListAccess.h"

using namespace zep::kadel;

namespace {
// Indexed by part mode, so GetStrList checks for 1 to 5 before it reads a name. Mode 0 prints
// nothing.
const char* const kPartModes[6] = {"", "Drum", "DrumS1", "DrumS2", "DrumS3", "DrumS4"};
}

CKadelWrkBlk::CKadelWrkBlk(CKadelWrkTrk* owner, DWORD blkNo) : m_owner(owner), m_blkNo(blkNo), m_midiBlkNo(blkNo) {
  // Without an owner m_cond stays null for the block's whole life, which is why the conductor
  // methods test it and return 1.
  if (owner) m_cond = new CKadelWrkCond(owner->GetOwner());
  // A null slot means a free origin entry; SetPos looks for the first one.
  m_orig.SetSize(2);
  for (int i = 0; i < 2; ++i) m_orig.SetAt(i, nullptr);
}

CKadelWrkBlk::~CKadelWrkBlk() {
  ClearEvntList();
  ClearPosArray();
  delete m_cond;
}

CKadelWrkBlk& CKadelWrkBlk::operator=(const CKadelWrkBlk& o) {
  // Clear below would empty the source too if a block were assigned to itself.
  if (this == &o) return *this;
  m_name = o.m_name;
  Clear();
  // The copies are registered in this block's own work, reached through its owner. The owner,
  // block numbers, list position and m_outVceSet stay as they were.
  CopyEvntList(&o.m_evnts);
  CopyPosArray(&o);
  if (m_cond && o.m_cond) *m_cond = *o.m_cond;
  m_partMode = o.m_partMode;
  m_proNo = o.m_proNo;
  m_bselMsb = o.m_bselMsb;
  m_bselLsb = o.m_bselLsb;
  m_timeStartOrg = o.m_timeStartOrg;
  return *this;
}

void CKadelWrkBlk::CopyPosArray(const CKadelWrkBlk* other) {
  if (!other) return;
  ClearPosArray();
  m_orig.SetSize(other->m_orig.GetSize());
  for (int i = 0; i < other->m_orig.GetSize(); ++i) {
    const CKadelPos* p = other->m_orig.GetAt(i);
    // Each array deletes its own entries in ClearPosArray, so entries are made anew rather than
    // shared. Free slots stay free, and indices match the source.
    m_orig.SetAt(i, p ? new CKadelPos(p->GetTrk(), p->GetBlk(), nullptr) : nullptr);
  }
}

int CKadelWrkBlk::GetStrList(CStringList& out, DWORD index, int flag) {
  CString line;
  line.Format("BLK:%u", m_blkNo);
  // Block 3 with part mode 2 and the name A gives: BLK:3, DrumS1, name="A". Origin entries follow
  // as raw list positions, which mean something only within the running process.
  if (m_partMode >= 1 && m_partMode <= 5) line += CString(", ") + kPartModes[m_partMode];
  if (!m_name.IsEmpty()) line += ", name=\"" + m_name + "\"";
  for (int i = 0; i < m_orig.GetSize(); ++i) {
    const CKadelPos* p = m_orig.GetAt(i);
    if (!p) continue;
    CString s;
    if (p->GetTrk()) {
      s.Format(", posTrk%d=0x%08llx", i, static_cast<unsigned long long>(reinterpret_cast<uintptr_t>(p->GetTrk())));
      line += s;
    }
    if (p->GetBlk()) {
      s.Format(", posBlk%d=0x%08llx", i, static_cast<unsigned long long>(reinterpret_cast<uintptr_t>(p->GetBlk())));
      line += s;
    }
  }
  out.AddTail(line);
  int result = 0;
  for (POSITION p = m_evnts.GetHeadPosition(); p;) {
    const int r = m_evnts.GetNext(p)->GetStrList(out, index, flag);
    // The first nonzero result is kept, but the remaining events are still listed.
    if (r && !result) result = r;
  }
  return result;
}

int CKadelWrkBlk::MakeWrkEvntList(CKadelEvntList* list, int copy) {
  if (!list) return 1;
  for (POSITION p = m_evnts.GetHeadPosition(); p;) {
    CKadelWrkEvnt* e = m_evnts.GetNext(p);
    // With copy set, the list gets new events that are not put in m_evnts, so clearing this block
    // does not free them. Without it, the list shares the block's own events and must not outlive
    // them.
    if (copy) {
      auto* c = new CKadelWrkEvnt(this, e->GetEvntNo());
      *c = *e;
      e = c;
    }
    CKadelWrkUtil::SortByTime(list, e);
  }
  return 0;
}

void CKadelWrkBlk::GetPos(DWORD i, POSITION& trkPos, POSITION& blkPos) const {
  // Nulls go out first, so an index past the end or a free slot reads as no origin.
  trkPos = blkPos = nullptr;
  if (i >= static_cast<DWORD>(m_orig.GetSize()) || !m_orig.GetAt(static_cast<int>(i))) return;
  trkPos = m_orig.GetAt(static_cast<int>(i))->GetTrk();
  blkPos = m_orig.GetAt(static_cast<int>(i))->GetBlk();
}

POSITION CKadelWrkBlk::GetPos(int index) const { return PosAt(m_evnts, index); }

int CKadelWrkBlk::GetNext(POSITION& pos, CKadelWrkEvnt** out) { return Step(m_evnts, pos, out, true); }

// Only an empty list is caught here; otherwise pos must be a valid position. It moves on to the
// following event and becomes null after the last.
CKadelWrkEvnt* CKadelWrkBlk::GetNext(POSITION& pos) { return m_evnts.IsEmpty() ? nullptr : m_evnts.GetNext(pos); }

int CKadelWrkBlk::GetPrev(POSITION& pos, CKadelWrkEvnt** out) { return Step(m_evnts, pos, out, false); }

CKadelWrkEvnt* CKadelWrkBlk::GetPrev(POSITION& pos) { return m_evnts.IsEmpty() ? nullptr : m_evnts.GetPrev(pos); }

int CKadelWrkBlk::Get(int index, CKadelWrkEvnt** out) { return Yield(GetEvnt(index), out); }

int CKadelWrkBlk::Get(POSITION& pos, CKadelWrkEvnt** out) { return At(m_evnts, pos, out); }

CKadelWrkEvnt* CKadelWrkBlk::GetEvnt(int index) {
  POSITION p = GetPos(index);
  return p ? m_evnts.GetAt(p) : nullptr;
}

CKadelWrkEvnt* CKadelWrkBlk::Get(POSITION pos) { return pos ? m_evnts.GetAt(pos) : nullptr; }

// A null pos stands for an end of the list: with after set the event goes to the head, otherwise
// to the tail. Registration comes second because the table entry needs the position that the
// insertion has just recorded.
POSITION CKadelWrkBlk::Place(POSITION pos, bool after, CKadelWrkEvnt* e, int reg) {
  POSITION np = Insert(m_evnts, pos, after, e, &CKadelWrkEvnt::SetPosEvnt);
  if (reg) SetEvntPos(e);
  return np;
}

POSITION CKadelWrkBlk::AddHead(CKadelWrkEvnt* e, int reg) { return Place(nullptr, true, e, reg); }
POSITION CKadelWrkBlk::AddTail(CKadelWrkEvnt* e, int reg) { return Place(nullptr, false, e, reg); }
POSITION CKadelWrkBlk::InsertAfter(POSITION& pos, CKadelWrkEvnt* e, int reg) { return Place(pos, true, e, reg); }
POSITION CKadelWrkBlk::InsertBefore(POSITION& pos, CKadelWrkEvnt* e, int reg) { return Place(pos, false, e, reg); }

// Searches from the tail, so events arriving in time order are placed after few steps. The list
// must already be in time order.
POSITION CKadelWrkBlk::Sort(CKadelWrkEvnt* e, int reg) {
  const bool isNote = (e->GetStatus() & 0xF0) == 0x90;
  for (POSITION p = m_evnts.GetTailPosition(); p;) {
    POSITION here = p;
    CKadelWrkEvnt* c = m_evnts.GetPrev(p);
    if (c->GetTime() < e->GetTime()) return Place(here, true, e, reg);
    if (c->GetTime() == e->GetTime()) {
      const bool both = isNote && (c->GetStatus() & 0xF0) == 0x90;
      // Only a lower note moves on past a note of the same time. With notes 60 and 67 at time 480,
      // a new 64 passes 67 and lands after 60. An event that is not a note goes behind everything
      // of its time, and a note stops behind the first non-note it meets.
      if (!(both && e->GetPost1() < c->GetPost1())) return Place(here, true, e, reg);
    }
  }
  return Place(nullptr, true, e, reg);
}

POSITION CKadelWrkBlk::SortBefore(CKadelWrkEvnt* e, int reg) {
  for (POSITION p = m_evnts.GetHeadPosition(); p;) {
    POSITION here = p;
    if (m_evnts.GetNext(p)->GetTime() >= e->GetTime()) return Place(here, false, e, reg);
  }
  return Place(nullptr, false, e, reg);
}

// For an event already in this block's list whose time has changed. It goes behind the last event
// whose time is not later, without the note order that Sort keeps.
POSITION CKadelWrkBlk::Move(CKadelWrkEvnt* e) {
  if (!e || !e->GetPosEvnt()) return nullptr;
  m_evnts.RemoveAt(e->GetPosEvnt());
  POSITION np = nullptr;
  for (POSITION p = m_evnts.GetTailPosition(); p && !np;) {
    POSITION here = p;
    if (m_evnts.GetPrev(p)->GetTime() <= e->GetTime()) np = m_evnts.InsertAfter(here, e);
  }
  if (!np) np = m_evnts.AddHead(e);
  e->SetPosEvnt(np);
  // Removal and insertion gave the event a new list position, so its table entry has to be
  // refreshed.
  ResetEvntPos(e);
  return np;
}

void CKadelWrkBlk::Remove(CKadelWrkEvnt* e, POSITION start) { RemoveFrom(m_evnts, e, start); }

void CKadelWrkBlk::Remove(POSITION& pos) { RemoveAt(m_evnts, pos); }

// Here, in GetOwner, GetWrk and GetCond, 1 is the good answer; the registration and conductor
// methods return 0 for success.
int CKadelWrkBlk::GetEvntList(CKadelEvntList** out) {
  if (out) *out = &m_evnts;
  return 1;
}

int CKadelWrkBlk::GetOwner(CKadelWrkTrk** out) const {
  if (out) *out = m_owner;
  return 1;
}

int CKadelWrkBlk::GetWrk(CKadelWrk** out) const {
  CKadelWrk* w = GetWrk();
  if (out) *out = w;
  return w ? 1 : 0;
}

CKadelWrk* CKadelWrkBlk::GetWrk() const { return m_owner ? m_owner->GetOwner() : nullptr; }

int CKadelWrkBlk::SetEvntPos(CKadelWrkEvnt* e) {
  CKadelWrk* w = GetWrk();
  return w ? w->SetEvntPos(e) : 1;
}

int CKadelWrkBlk::ResetEvntPos(CKadelWrkEvnt* e) {
  CKadelWrk* w = GetWrk();
  return w ? w->ResetEvntPos(e) : 1;
}

int CKadelWrkBlk::SetCondPos(CKadelWrkEvnt* e) {
  if (!e || !m_owner || !m_owner->GetOwner() || !m_cond) return 1;
  _WRK_EVNT r;
  e->Get(r);
  const int kind = CKadelWrkCond::KindOf(r);
  // An event of no conductor kind is no error: there is simply nothing to enter.
  if (kind < 0) return 0;
  return m_cond->SetEvnt(static_cast<CKadelWrkCond::Kind>(kind), e);
}

int CKadelWrkBlk::DelCondPos(_WRK_EVNT& r, int64_t from, int64_t to) {
  if (!m_cond) return 1;
  const int kind = CKadelWrkCond::KindOf(r);
  return kind < 0 ? 0 : m_cond->DelEvnt(static_cast<CKadelWrkCond::Kind>(kind), from, to);
}

int CKadelWrkBlk::DelCondPos(CKadelWrkEvnt* e, int64_t from, int64_t to) {
  if (!m_cond || !e || !m_owner) return 1;
  _WRK_EVNT r;
  e->Get(r);
  return DelCondPos(r, from, to);
}

int CKadelWrkBlk::ShiftCondPos(_WRK_EVNT& r, int64_t from, int64_t to, short shift) {
  if (!m_cond) return 1;
  // Only the kPbRange kind can be shifted; for others nothing changes and the result is 0.
  return CKadelWrkCond::KindOf(r) == CKadelWrkCond::kPbRange ? m_cond->ShiftEvntPbRange(from, to, shift) : 0;
}

int CKadelWrkBlk::ShiftCondPos(CKadelWrkEvnt* e, int64_t from, int64_t to, short shift) {
  if (!m_cond || !e || !m_owner) return 1;
  _WRK_EVNT r;
  e->Get(r);
  return ShiftCondPos(r, from, to, shift);
}

// Any output pointer may be null. The third value is written for kVoice alone, so for other kinds
// the caller's variable keeps its content.
int CKadelWrkBlk::GetCondPos(_WRK_EVNT r, int64_t time, LONG* first, LONG* second, LONG* third) {
  if (!m_cond) return 1;
  auto put = [](LONG* p, LONG v) {
    if (p) *p = v;
  };
  CKadelWrkEvnt* e = nullptr;
  auto beatTicks = [](CKadelWrkEvnt* beat, BYTE* numerator) {
    BYTE* data = nullptr;
    BYTE n = 4, d = 4;
    if (beat->GetMeta(nullptr, &data) >= 4 && data) CKadelUtil::GetBeat(data, &n, &d, nullptr);
    if (numerator) *numerator = n;
    // Length of one beat in ticks, with 1920 to a whole note: denominator 4 gives 480, denominator
    // 8 gives 240. Beat data shorter than four bytes counts as 4/4.
    return static_cast<LONG>(1920.0 / d + 0.5);
  };
  switch (CKadelWrkCond::KindOf(r)) {
    case CKadelWrkCond::kBeat:
      if (m_cond->GetEvntBeat(time, &e) == 0) {
        BYTE n = 4;
        const LONG q = beatTicks(e, &n);
        put(first, n);
        put(second, q);
      } else {
        put(first, 4);
        put(second, 480);
      }
      return 0;
    case CKadelWrkCond::kMeter:
      if (m_cond->GetEvntMeter(time, &e) == 0) {
        BYTE* data = nullptr;
        char sf = 0;
        BYTE mode = 0;
        if (e->GetMeta(nullptr, &data) >= 2 && data) CKadelUtil::GetMeter(data, &sf, &mode);
        put(first, sf);
        put(second, mode);
      } else {
        put(first, 0);
        put(second, 0);
      }
      return 0;
    case CKadelWrkCond::kTempo: {
      LONG bpm = 120;
      CKadelWrkEvnt* beat = nullptr;
      // The tempo is converted with the length of the beat in force, so both events must be found;
      // otherwise 120 stays.
      if (m_cond->GetEvntTempo(time, &e) == 0 && m_cond->GetEvntBeat(time, &beat) == 0) {
        BYTE* data = nullptr;
        WORD v = 120;
        if (e->GetMeta(nullptr, &data) >= 3 && data &&
            CKadelUtil::GetTempo(data, static_cast<WORD>(beatTicks(beat, nullptr)), &v) == 0)
          bpm = v;
      }
      put(first, bpm);
      put(second, 0);
      return 0;
    }
    case CKadelWrkCond::kPbRange:
      put(first, m_cond->GetEvntPbRange(time, &e) == 0 ? e->GetPost3() : 2);
      put(second, 0);
      return 0;
    case CKadelWrkCond::kExpr:
      put(first, m_cond->GetEvntExpr(time, &e) == 0 ? e->GetPost2() : CKadelUtil::GetDefaultContVal(11));
      put(second, 0);
      return 0;
    case CKadelWrkCond::kNote:
      // Unlike the kinds with a default, a missing note returns 1, with zeros written. The time
      // goes out as its low 32 bits.
      if (m_cond->GetEvntNote(time, &e) == 0) {
        put(first, e->GetPost2());
        put(second, static_cast<LONG>(static_cast<uint32_t>(e->GetTime())));
        return 0;
      }
      put(first, 0);
      put(second, 0);
      return 1;
    case CKadelWrkCond::kVoice:
      if (m_cond->GetEvntVoice(time, &e) == 0) {
        put(first, e->GetPost1());
        put(second, e->GetPost2());
        put(third, e->GetPost3());
      } else {
        put(first, 0);
        put(second, 0);
        put(third, 0);
      }
      return 0;
    default:
      return 1;
  }
}

int CKadelWrkBlk::GetCondPos(CKadelWrkEvnt* e, int64_t time, LONG* first, LONG* second, LONG* third) {
  if (!e) return 1;
  _WRK_EVNT r;
  e->Get(r);
  return GetCondPos(r, time, first, second, third);
}

// Looks ahead for kExpr and kNote only. Other kinds return 1 with the outputs untouched, while a
// search that finds nothing returns 1 with zeros.
int CKadelWrkBlk::GetNextCondPos(_WRK_EVNT r, int64_t time, LONG* first, LONG* second) {
  if (!m_cond) return 1;
  const int kind = CKadelWrkCond::KindOf(r);
  if (kind != CKadelWrkCond::kExpr && kind != CKadelWrkCond::kNote) return 1;
  CKadelWrkEvnt* e = nullptr;
  const bool found = m_cond->GetNextEvnt(static_cast<CKadelWrkCond::Kind>(kind), time, &e) == 0;
  if (first) *first = found ? e->GetPost2() : 0;
  if (second) *second = found ? static_cast<LONG>(static_cast<uint32_t>(e->GetTime())) : 0;
  return found ? 0 : 1;
}

int CKadelWrkBlk::GetNextCondPos(CKadelWrkEvnt* e, int64_t time, LONG* first, LONG* second) {
  if (!e) return 1;
  _WRK_EVNT r;
  e->Get(r);
  return GetNextCondPos(r, time, first, second);
}

int CKadelWrkBlk::GetTrkNoBlkNo(DWORD* trkNo, DWORD* blkNo) const {
  if (!m_owner) return 1;
  if (trkNo) *trkNo = m_owner->GetTrkNo();
  if (blkNo) *blkNo = m_blkNo;
  return 0;
}

int CKadelWrkBlk::IsPos(POSITION trkPos, POSITION blkPos) const {
  for (int i = 0; i < m_orig.GetSize(); ++i) {
    const CKadelPos* p = m_orig.GetAt(i);
    if (p && p->GetTrk() == trkPos && p->GetBlk() == blkPos) return 1;
  }
  return 0;
}

// A pair already present is not entered twice. With no free slot, i equals the size and the
// indexed SetPos grows the array.
void CKadelWrkBlk::SetPos(POSITION trkPos, POSITION blkPos) {
  if (IsPos(trkPos, blkPos)) return;
  int i = 0;
  while (i < m_orig.GetSize() && m_orig.GetAt(i)) ++i;
  SetPos(static_cast<DWORD>(i), trkPos, blkPos);
}

void CKadelWrkBlk::SetPos(DWORD i, POSITION trkPos, POSITION blkPos) {
  const int index = static_cast<int>(i);
  if (index >= m_orig.GetSize()) {
    const int old = m_orig.GetSize();
    // Grows in steps of two, just far enough to hold index: from size 2, index 2 or 3 gives 4, and
    // index 4 gives 6.
    m_orig.SetSize(old + 2 * ((index - old + 2) / 2));
    for (int k = old; k < m_orig.GetSize(); ++k) m_orig.SetAt(k, nullptr);
  }
  // The reference is taken after the growth, since SetSize may move the elements.
  CKadelPos*& p = m_orig.ElementAt(index);
  if (!p) p = new CKadelPos;
  p->Set(trkPos, blkPos, nullptr);
}

// Looks at every event rather than trusting the list order, as AddHead and AddTail accept any
// time. An empty block gives KADEL_NO_TIME.
int64_t CKadelWrkBlk::GetStartTime() const {
  int64_t t = KADEL_NO_TIME;
  for (POSITION p = m_evnts.GetHeadPosition(); p;) {
    const CKadelWrkEvnt* e = m_evnts.GetNext(p);
    if (e->GetTime() < t) t = e->GetTime();
  }
  return t;
}

// The last event need not end last: one at 0 with gate time 1920 outlasts one at 480 with gate
// time 240, so the answer is 1920. An empty block gives 0.
int64_t CKadelWrkBlk::GetEndTime() const {
  int64_t t = 0;
  for (POSITION p = m_evnts.GetHeadPosition(); p;) {
    const CKadelWrkEvnt* e = m_evnts.GetNext(p);
    if (e->GetTime() + e->GetGateTime() > t) t = e->GetTime() + e->GetGateTime();
  }
  return t;
}

// Leaves the origin array at size 0, not at the constructor's two free slots; the next SetPos
// grows it again. Name, numbers and program settings are kept.
void CKadelWrkBlk::Clear() {
  ClearEvntList();
  ClearPosArray();
  if (m_cond) m_cond->Clear();
}

int CKadelWrkBlk::GetCond(CKadelWrkCond** out) const {
  if (out) *out = m_cond;
  return m_cond ? 1 : 0;
}

void CKadelWrkBlk::ClearEvntList() { DeleteAll(m_evnts); }

void CKadelWrkBlk::ClearPosArray() {
  for (int i = 0; i < m_orig.GetSize(); ++i) delete m_orig.GetAt(i);
  m_orig.RemoveAll();
}

void CKadelWrkBlk::CopyEvntList(const CKadelEvntList* src) {
  if (!src) return;
  for (POSITION p = src->GetHeadPosition(); p;) {
    const CKadelWrkEvnt* s = src->GetNext(p);
    auto* e = new CKadelWrkEvnt(this, s->GetEvntNo());
    *e = *s;
    // Appending keeps the source order without a search. Events already in the block stay, so
    // operator= clears first.
    AddTail(e, 1);
  }
}
