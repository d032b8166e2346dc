/*
 * Runs the root of the work data: a list of owned tracks, a table of event positions by number,
 * and the conversion between times in ticks and measure/beat/tick positions. The conversion reads
 * the beat events of one measure block, by a walk from the tail or, while a hold is counted,
 * through a sorted table built at the first lookup. That table stays as built until it is dropped,
 * so a beat changed during a hold calls for DropMeasMap. Renumbering gathers the events first and
 * then rebuilds the position table. Part assignment splits the tracks into normal and drum ones
 * and numbers the normal ones first, marking taken numbers in one shared array.
 */
#include "kadel/work/KadelWrk.h"

#include <algorithm>
#include <vector>

#include "kadel/shell/KadelPref.h"
#include "kadel/shell/KadelUtil.h"
#include "kadel/work/KadelWrkUtil.h"
#include "kadel/work/ListAccess.h"

using namespace zep::kadel;

namespace {

bool IsNote(const CKadelWrkEvnt* e) { return (e->GetStatus() & 0xF0) == 0x90; }

// Numerator and ticks per beat of a beat event's data; false when it holds none.
bool ReadBeat(const CKadelWrkEvnt* e, DWORD* numerator, DWORD* q) {
  BYTE type = 0;
  BYTE* data = nullptr;
  // A beat needs four data bytes and type 0x58; the outputs stay untouched on failure, so callers
  // test the result before they use them.
  if (e->GetMeta(&type, &data) < 4 || !data || type != 0x58) return false;
  BYTE n = 4, d = 4;
  // With 1920 ticks to the whole, n = 6 and d = 8 give beats of 240 ticks, and d = 4 gives 480.
  CKadelUtil::GetBeat(data, &n, &d, nullptr);
  *numerator = n;
  *q = static_cast<DWORD>(1920.0 / d + 0.5);
  return true;
}

// A cheap first test that lets through any event of status 0xFF; ReadBeat then settles by length
// and type whether it is a beat.
bool Candidate(const CKadelWrkEvnt* e) { return e->GetStatus() == 0xFF || e->GetMetaType() == 0x58; }

// The reciprocal that divides any 32-bit value by `d` with one multiplication: the quotient is
// the high half of the 128-bit product, exact for every value and every divisor above 1. 0 for
// a divisor of 1 (or 0), which Quotient divides plainly.
uint64_t Reciprocal(uint32_t d) { return d > 1 ? UINT64_MAX / d + 1 : 0; }

uint32_t Quotient(uint32_t x, uint32_t d, uint64_t reciprocal) {
  // The plain division needs d above 0, which holds because beats with n or q of 0 are turned away
  // before they get here.
  if (!reciprocal) return x / d;
  return static_cast<uint32_t>((static_cast<unsigned __int128>(reciprocal) * x) >> 64);
}

// The position `elapsed` ticks after a beat event of n beats of q ticks at m0/b0/t0; with the
// reciprocals of n * q and q when the beat has them.
void MeasAfterBeat(int64_t elapsed, DWORD n, DWORD q, DWORD m0, DWORD b0, DWORD t0, DWORD* m, DWORD* b, DWORD* t,
                   uint64_t perMeas = 0, uint64_t perBeat = 0) {
  // Callers pass a beat not later than the time, so `elapsed` is not negative; its low 32 bits are
  // what is counted.
  const uint32_t d = static_cast<uint32_t>(elapsed);
  const uint32_t nq = n * q;
  // For 4 beats of 480 from 1/1/0 and 2500 ticks elapsed: w = 1 measure, r = 580, rb = 1 beat and
  // s = 100, which gives 2/2/100.
  const uint32_t w = Quotient(d, nq, perMeas), r = d - w * nq;
  const uint32_t rb = Quotient(r, q, perBeat);
  // The beat event's own tick offset can push the rest over a beat: from 1/1/400 with q = 480, 100
  // ticks on give s = 500, so one beat is carried and 1/2/20 results.
  const uint32_t s = t0 + (r - rb * q);
  // A beat event mostly sits on a beat's start, where the carries below are 0: no division.
  const uint32_t sb = s < q ? 0 : s / q;
  // Beats are counted from 0 here so that dividing by n yields the measure carry; the 1 is added
  // back on output.
  const uint32_t l = b0 - 1 + sb + rb;
  const uint32_t lm = l < n ? 0 : l / n;
  if (m) *m = w + lm + m0;
  if (b) *b = l - lm * n + 1;
  if (t) *t = s - sb * q;
}

// Four beats of 480 ticks from 1/1/0 when the measure block holds no beat event.
void MeasWithoutBeat(int64_t time, DWORD* m, DWORD* b, DWORD* t) {
  // Measures and beats count from 1, ticks from 0: time 2500 becomes 2/2/100.
  const uint32_t low = static_cast<uint32_t>(time);
  if (m) *m = low / 1920 + 1;
  if (b) *b = (low % 1920) / 480 + 1;
  if (t) *t = low % 480;
}

// Compares measure, then beat, then tick. Equal positions count as not later, so a beat event
// already governs the position it stands on.
bool NotLater(DWORD m0, DWORD b0, DWORD t0, DWORD m, DWORD b, DWORD t) {
  if (m0 != m) return m0 < m;
  if (b0 != b) return b0 < b;
  return t0 <= t;
}

}  // namespace

CKadelWrk::CKadelWrk() : m_trks(10) {
  // The same starting size that RemakeEvntPosArray sets before it numbers the events again.
  m_evntPos.SetSize(2);
}

CKadelWrk::~CKadelWrk() {
  ClearTrkList();
  ClearEvntPosArray(1);
}

CKadelWrk& CKadelWrk::operator=(const CKadelWrk& o) {
  // Without this test, assigning a root to itself would delete the very tracks that are to be
  // copied.
  if (this == &o) return *this;
  Clear();
  CopyTrkList(&o.m_trks);
  m_maxPartNum = o.m_maxPartNum;
  return *this;
}

// ---- measure arithmetic ----

int CKadelWrk::GetEvntTime(DWORD m, DWORD b, DWORD t, int64_t* time) const {
  if (!m_measBlk) return 1;
  const CKadelEvntList* list = const_cast<CKadelWrkBlk*>(m_measBlk)->GetEvntList();
  // Walking from the tail makes the first usable beat event at or before the position the last
  // such one in the list. The comparison uses the position stored in each beat event, so those
  // must be up to date.
  for (POSITION p = list->GetTailPosition(); p;) {
    const CKadelWrkEvnt* e = list->GetPrev(p);
    DWORD m0, b0, t0;
    e->GetMeas(&m0, &b0, &t0);
    if (!Candidate(e) || !NotLater(m0, b0, t0, m, b, t)) continue;
    DWORD n, q;
    // Passed over as GetEvntMeas passes it over, so that a time and its position convert back.
    if (!ReadBeat(e, &n, &q) || n == 0 || q == 0) continue;
    // With a beat event of 3 beats of 480 ticks at time 3840 and position 3/1/0, position 4/2/10
    // is (1 * 3 + 1) * 480 + 10 = 1930 ticks later, at 5770. The differences are signed, as the
    // beat asked for may be lower than the event's own.
    if (time)
      *time = e->GetTime() + ((static_cast<int64_t>(m) - m0) * n + (static_cast<int64_t>(b) - b0)) * q +
              (static_cast<int64_t>(t) - t0);
    return 0;
  }
  // The inverse of MeasWithoutBeat: 2/2/100 gives 1920 + 480 + 100 = 2500. This counts as success
  // too; 1 is returned just for a missing measure block.
  if (time) *time = (static_cast<int64_t>(m) - 1) * 1920 + (static_cast<int64_t>(b) - 1) * 480 + t;
  return 0;
}

// Fills everything but the two reciprocals, which MakeMeasMap adds for the beats it keeps. On
// false, `out` is left as it was.
bool CKadelWrk::ReadMeasBeat(const CKadelWrkEvnt* e, MeasBeat* out) {
  DWORD n, q;
  if (!Candidate(e) || !ReadBeat(e, &n, &q) || n == 0 || q == 0) return false;  // a 0/x beat would divide by zero
  out->time = e->GetTime();
  out->n = n;
  out->q = q;
  e->GetMeas(&out->m, &out->b, &out->t);
  return true;
}

// The lookup used when no hold is counted: it reads the list afresh each time, so it sees changed
// beats at once. The measure block must exist, which GetEvntMeas checks first.
bool CKadelWrk::FindMeasBeat(int64_t time, MeasBeat* out) const {
  const CKadelEvntList* list = const_cast<CKadelWrkBlk*>(m_measBlk)->GetEvntList();
  for (POSITION p = list->GetTailPosition(); p;) {
    const CKadelWrkEvnt* e = list->GetPrev(p);
    if (e->GetTime() <= time && ReadMeasBeat(e, out)) return true;
  }
  return false;
}

// The walk takes the last beat in list order not later than the time. A beat with a later one
// in the list at its time or before is never taken, so the table keeps, from the tail, only
// the beats earlier than every one kept after them: their times rise in list order, and the
// walk's beat for a time is the table's last not later than it.
void CKadelWrk::MakeMeasMap() const {
  m_measMap.clear();
  m_measLast = 0;
  m_measMapMade = true;
  // Numbers the tables built, so that a span filled from an earlier table can tell that it is out
  // of date.
  ++m_measTables;
  const CKadelEvntList* list = const_cast<CKadelWrkBlk*>(m_measBlk)->GetEvntList();
  for (POSITION p = list->GetTailPosition(); p;) {
    MeasBeat beat;
    // With beats at 0, 1920, 1920 and 960 in list order, the walk from the tail keeps 960, drops
    // both at 1920 and keeps 0.
    if (ReadMeasBeat(list->GetPrev(p), &beat) && (m_measMap.empty() || beat.time < m_measMap.back().time)) {
      beat.perMeas = Reciprocal(beat.n * beat.q);
      beat.perBeat = Reciprocal(beat.q);
      m_measMap.push_back(beat);
    }
  }
  // Collected from late to early; the binary search in HeldMeasBeat needs rising times.
  std::reverse(m_measMap.begin(), m_measMap.end());
}

void CKadelWrk::ReleaseMeasMap() {
  // Holds may nest: the table goes with the last release, and a release without a hold does
  // nothing.
  if (m_measHolds > 0 && --m_measHolds == 0) DropMeasMap();
}

// The hold count is left alone, so a lookup during a hold builds a fresh table from the list as it
// then stands.
void CKadelWrk::DropMeasMap() {
  m_measMapMade = false;
  m_measMap.clear();
  m_measLast = 0;
}

// Returns the index of the beat that governs the time, or the table's size when the time lies
// before the first beat or there is none.
size_t CKadelWrk::HeldMeasBeat(int64_t time) const {
  if (!m_measMapMade) MakeMeasMap();
  const size_t n = m_measMap.size();
  size_t i = m_measLast;
  // Times mostly come in order: the beat of the last lookup, or the one after it.
  const auto fits = [&](size_t k) {
    // A beat governs from its own time up to just before the next one; the last beat has no upper
    // end. Testing k < n first covers an empty table and a step past the end.
    return k < n && m_measMap[k].time <= time && (k + 1 == n || m_measMap[k + 1].time > time);
  };
  // The second test moves i on by one; if that fails as well, the search below sets i anew.
  if (!fits(i) && !fits(++i)) {
    const auto later = std::upper_bound(m_measMap.begin(), m_measMap.end(), time,
                                        [](int64_t v, const MeasBeat& e) { return v < e.time; });
    // upper_bound finds the first later beat, so the one before it governs: for beats at 0, 3840
    // and 7680, time 5000 finds index 2 and yields 1. Index 0 means that no beat is early enough.
    i = static_cast<size_t>(later - m_measMap.begin());
    i = i == 0 ? n : i - 1;
  }
  if (i < n) m_measLast = i;
  return i;
}

int CKadelWrk::GetEvntMeas(int64_t time, DWORD* m, DWORD* b, DWORD* t) const {
  // The outputs stay untouched in this case. Otherwise each may be null when the caller does not
  // need it.
  if (!m_measBlk) return 1;
  MeasBeat walked;
  const MeasBeat* beat = &walked;
  bool found;
  if (m_measHolds > 0) {
    const size_t i = HeldMeasBeat(time);
    found = i < m_measMap.size();
    if (found) beat = &m_measMap[i];
  } else {
    found = FindMeasBeat(time, &walked);
  }
  if (found) {
    MeasAfterBeat(time - beat->time, beat->n, beat->q, beat->m, beat->b, beat->t, m, b, t, beat->perMeas,
                  beat->perBeat);
    return 0;
  }
  MeasWithoutBeat(time, m, b, t);
  return 0;
}

int CKadelWrk::GetSpanMeas(int64_t time, DWORD* m, DWORD* b, DWORD* t, MeasSpan* span) const {
  // A span is of use just while the table is held; without a hold or a span this is the plain
  // lookup.
  if (!span || m_measHolds <= 0 || !m_measBlk) return GetEvntMeas(time, m, b, t);
  MeasSpan& s = *span;
  // The span is filled again when the table was dropped or rebuilt since, or when the time leaves
  // [from, until), the stretch its beat governs.
  if (!m_measMapMade || s.table != m_measTables || time < s.from || time >= s.until) {
    const size_t i = HeldMeasBeat(time);
    const size_t n = m_measMap.size();
    s.table = m_measTables;
    s.found = i < n;
    if (s.found) {
      s.beat = m_measMap[i];
      s.from = m_measMap[i].time;
      s.until = i + 1 < n ? m_measMap[i + 1].time : INT64_MAX;
    } else {
      // The plain grid: four beats of 480 ticks from 1/1/0.
      s.beat = MeasBeat{0, 1, 1, 0, 4, 480};
      s.from = INT64_MIN;
      // Not found with beats in the table means that the time lies before the first one, so the
      // grid ends there.
      s.until = n ? m_measMap[0].time : INT64_MAX;
    }
    // MeasAfterBeat counts in 32 bits from a beat on its beat's start: the plain count matches
    // it for up to 2^32 ticks after such a beat (the grid: from 0).
    const MeasBeat& beat = s.beat;
    // If the beat event stands off a beat's start, its tick offset shifts the carries, so
    // stepUntil is set to stepFrom, which leaves no stretch to count in.
    const bool onBeat = beat.b >= 1 && beat.b <= beat.n && beat.t < beat.q;
    s.stepFrom = s.found ? beat.time : 0;
    s.stepUntil = onBeat ? std::min(s.until, s.stepFrom + (int64_t{1} << 32)) : s.stepFrom;
    // The position kept in the span still belongs to its former stretch; `at` gets a real time
    // again once the position has been worked out below.
    s.at = INT64_MAX;
  }
  const MeasBeat& beat = s.beat;
  if (s.CountsTo(time)) {
    s.CountOn(time);
  } else if (s.found) {
    MeasAfterBeat(time - beat.time, beat.n, beat.q, beat.m, beat.b, beat.t, &s.m, &s.b, &s.t, beat.perMeas,
                  beat.perBeat);
  } else {
    MeasWithoutBeat(time, &s.m, &s.b, &s.t);
  }
  // Set after the position, so that `at` and m/b/t describe the same moment when the next call
  // counts on from them.
  s.at = time;
  if (m) *m = s.m;
  if (b) *b = s.b;
  if (t) *t = s.t;
  return 0;
}

// ---- dumps and renumbering ----

int CKadelWrk::GetStrList(CStringList& out, DWORD index, int flag) {
  int result = 0;
  for (POSITION p = m_trks.GetHeadPosition(); p;) {
    const int r = m_trks.GetNext(p)->GetStrList(out, index, flag);
    // A failing track does not stop the dump; the first failure is what the caller gets.
    if (r && !result) result = r;
  }
  return result;
}

int CKadelWrk::Renumber() {
  CKadelEvntList list;
  // The events themselves are listed, not copies. This has to come before the table is remade,
  // because events without a track or block are found through the old table. If it fails, the
  // numbers stay as they are.
  int r = MakeWrkEvntList(&list, 0);
  if (r == 0) r = RemakeEvntPosArray(&list);
  list.RemoveAll();
  return r;
}

int CKadelWrk::MakeWrkEvntList(CKadelEvntList* list, int copy) {
  if (!list) return 1;
  // A root without tracks reports 1 but still lists its loose events below; a failing track ends
  // the work before they are reached.
  int result = m_trks.IsEmpty() ? 1 : 0;
  for (POSITION p = m_trks.GetHeadPosition(); p && result == 0;) result = m_trks.GetNext(p)->MakeWrkEvntList(list, copy);
  if (result && !m_trks.IsEmpty()) return result;
  for (int i = m_evntPos.Next(0); i >= 0; i = m_evntPos.Next(i + 1)) {
    CKadelPos* pos = m_evntPos.GetAt(i);
    // Entries with a track or block belong to events the tracks have dealt with, so just the loose
    // ones are added here.
    if (!pos || pos->GetTrk() || pos->GetBlk() || !pos->GetWrkEvntPtr()) continue;
    CKadelWrkEvnt* e = pos->GetWrkEvntPtr();
    if (copy) {
      // The copy keeps the number but has no owner, so whoever receives the list has to delete it.
      auto* c = new CKadelWrkEvnt(nullptr, e->GetEvntNo());
      *c = *e;
      e = c;
    }
    list->AddTail(e);
  }
  return result;
}

int CKadelWrk::RemakeEvntPosArray(CKadelEvntList* list) {
  // The entries must be deleted first, since RemoveAll forgets them without deleting.
  for (int i = m_evntPos.Next(0); i >= 0; i = m_evntPos.Next(i + 1)) delete m_evntPos.GetAt(i);
  m_evntPos.RemoveAll();
  m_evntPos.SetSize(2);
  m_maxEvntNo = 0;
  // By now the old table is gone, so a null or empty list leaves the root with no positions at
  // all.
  if (!list || list->IsEmpty()) return 1;
  DWORD no = 0;
  for (POSITION p = list->GetHeadPosition(); p;) {
    CKadelWrkEvnt* e = list->GetNext(p);
    // Numbers restart at 0 in list order, so numbers remembered from before no longer name the
    // same events.
    e->SetEvntNo(no++);
    SetEvntPos(e);
  }
  return 0;
}

int CKadelWrk::SetFngrInfo(CKadelWrk* other) {
  if (!other) return 1;
  for (int i = m_evntPos.Next(0); i >= 0; i = m_evntPos.Next(i + 1)) {
    // Events are paired by number alone, so both roots must share one numbering; renumbering
    // either of them breaks the pairing.
    CKadelWrkEvnt* mine = GetEvntOf(static_cast<DWORD>(i), 1);
    CKadelWrkEvnt* theirs = other->GetEvntOf(static_cast<DWORD>(i), 1);
    // Both notes must already have the information: it is replaced where present and not added to
    // a note that lacks it.
    if (mine && theirs && IsNote(mine) && mine->GetFngrInfo() && theirs->GetFngrInfo())
      mine->SetFngrInfo(theirs->GetFngrInfo());
  }
  return 0;
}

int CKadelWrk::RestoreProb(CKadelWrk* other) {
  if (!other) return 1;
  for (int i = m_evntPos.Next(0); i >= 0; i = m_evntPos.Next(i + 1)) {
    CKadelWrkEvnt* mine = GetEvntOf(static_cast<DWORD>(i), 1);
    CKadelWrkEvnt* theirs = other->GetEvntOf(static_cast<DWORD>(i), 1);
    if (mine && theirs) mine->RestoreProb(theirs);
  }
  return 0;
}

// ---- tracks ----

int CKadelWrk::NewTrk(BYTE kind, CKadelWrkTrk** out) {
  // Returns 1 for success and 0 when no number was free, the reverse of the error codes used by
  // many methods here.
  CKadelWrkTrk* t = NewTrk(kind);
  if (out) *out = t;
  return t ? 1 : 0;
}

CKadelWrkTrk* CKadelWrk::NewTrk(BYTE kind) {
  const DWORD no = GetFreeTrkNo(kind);
  // 16 is GetFreeTrkNo's answer for no free number.
  if (no >= 16) return nullptr;
  auto* t = new CKadelWrkTrk(this, no, 0xFFFFFFFE, 0xFFFFFFFF);
  AddTail(t);
  return t;
}

DWORD CKadelWrk::GetFreeTrkNo(BYTE kind) const {
  // The first track gets number 0 whatever its kind.
  if (m_trks.IsEmpty()) return 0;
  bool used[16] = {};
  for (POSITION p = m_trks.GetHeadPosition(); p;) {
    const DWORD no = m_trks.GetNext(p)->GetTrkNo();
    if (no < 16) used[no] = true;
  }
  // Kind 0 passes over 10, which is kept for kinds 1 to 5: with 0 to 9 taken it gets 11. The other
  // kinds have that single number, so a second such track finds none.
  if (kind == 0) {
    for (DWORD i = 0; i < 16; ++i)
      if (i != 10 && !used[i]) return i;
    return 16;
  }
  if (kind <= 5) return used[10] ? 16 : 10;
  return 16;
}

POSITION CKadelWrk::GetPos(int index) const { return PosAt(m_trks, index); }

int CKadelWrk::GetNext(POSITION& pos, CKadelWrkTrk** out) { return Step(m_trks, pos, out, true); }

CKadelWrkTrk* CKadelWrk::GetNext(POSITION& pos) { return m_trks.IsEmpty() ? nullptr : m_trks.GetNext(pos); }

int CKadelWrk::GetPrev(POSITION& pos, CKadelWrkTrk** out) { return Step(m_trks, pos, out, false); }

CKadelWrkTrk* CKadelWrk::GetPrev(POSITION& pos) { return m_trks.IsEmpty() ? nullptr : m_trks.GetPrev(pos); }

int CKadelWrk::Get(DWORD trkNo, CKadelWrkTrk** out) { return Yield(GetTrk(trkNo), out); }

// The argument's type decides the meaning: a DWORD is a track number, an int a place in the list.
// A changed type silently picks the other overload.
int CKadelWrk::Get(int index, CKadelWrkTrk** out) { return Yield(GetTrkAt(index), out); }

int CKadelWrk::Get(POSITION& pos, CKadelWrkTrk** out) { return At(m_trks, pos, out); }

CKadelWrkTrk* CKadelWrk::GetTrk(DWORD trkNo) {
  for (POSITION p = m_trks.GetHeadPosition(); p;) {
    CKadelWrkTrk* t = m_trks.GetNext(p);
    if (t->GetTrkNo() == trkNo) return t;
  }
  return nullptr;
}

CKadelWrkTrk* CKadelWrk::GetTrkAt(int index) {
  POSITION p = GetPos(index);
  return p ? m_trks.GetAt(p) : nullptr;
}

CKadelWrkTrk* CKadelWrk::Get(POSITION pos) { return pos ? m_trks.GetAt(pos) : nullptr; }

int CKadelWrk::GetOrigTrk(DWORD origNo, CKadelWrkTrk** out) { return Yield(GetOrigTrk(origNo), out); }

CKadelWrkTrk* CKadelWrk::GetOrigTrk(DWORD origNo) {
  for (POSITION p = m_trks.GetHeadPosition(); p;) {
    CKadelWrkTrk* t = m_trks.GetNext(p);
    if (t->GetOrigTrkNo() == origNo) return t;
  }
  return nullptr;
}

int CKadelWrk::GetOrigTrkIndex(DWORD origNo) const {
  int i = 0;
  for (POSITION p = m_trks.GetHeadPosition(); p; ++i)
    if (m_trks.GetNext(p)->GetOrigTrkNo() == origNo) return i;
  return -1;
}

DWORD CKadelWrk::GetTrkNo(int index) const {
  CKadelWrkTrk* t = const_cast<CKadelWrk*>(this)->GetTrkAt(index);
  // 0 also stands for a missing track, so the result alone does not tell it from a track numbered
  // 0.
  return t ? t->GetTrkNo() : 0;
}

DWORD CKadelWrk::GetWorksTrkNo(int index) const {
  CKadelWrkTrk* t = const_cast<CKadelWrk*>(this)->GetTrkAt(index);
  return t ? t->GetMidiTrkNo() : 0;
}

DWORD CKadelWrk::GetBlkNo(int trkIndex, int blkIndex) const {
  CKadelWrkTrk* t = const_cast<CKadelWrk*>(this)->GetTrkAt(trkIndex);
  CKadelWrkBlk* b = t ? t->GetBlkAt(blkIndex) : nullptr;
  return b ? b->GetBlkNo() : 0;
}

DWORD CKadelWrk::GetWorksBlkNo(int trkIndex, int blkIndex) const {
  CKadelWrkTrk* t = const_cast<CKadelWrk*>(this)->GetTrkAt(trkIndex);
  CKadelWrkBlk* b = t ? t->GetBlkAt(blkIndex) : nullptr;
  return b ? b->GetMidiBlkNo() : 0;
}

CString CKadelWrk::GetWorksBlkName(int trkIndex, int blkIndex) const {
  CKadelWrkTrk* t = const_cast<CKadelWrk*>(this)->GetTrkAt(trkIndex);
  CKadelWrkBlk* b = t ? t->GetBlkAt(blkIndex) : nullptr;
  return b ? b->GetBlkName() : CString();
}

int CKadelWrk::GetIndex(const CKadelWrkTrk* t) const { return IndexOf(m_trks, t); }

// Without a position, `true` puts the track at the head and `false` at the tail; with one, as in
// InsertAfter and InsertBefore, the same flag means after or before it.
POSITION CKadelWrk::AddHead(CKadelWrkTrk* t) { return Insert(m_trks, nullptr, true, t, &CKadelWrkTrk::SetPosTrk); }

POSITION CKadelWrk::AddTail(CKadelWrkTrk* t) { return Insert(m_trks, nullptr, false, t, &CKadelWrkTrk::SetPosTrk); }

POSITION CKadelWrk::Sort(CKadelWrkTrk* t) {
  // Expects a list already in order of track number. Searching from the tail puts a track behind
  // those with an equal number: 1 added to 0, 1, 3 goes right before 3.
  for (POSITION p = m_trks.GetTailPosition(); p;) {
    // GetPrev moves p on, so the position of the track being compared is kept here.
    POSITION here = p;
    if (m_trks.GetPrev(p)->GetTrkNo() <= t->GetTrkNo()) return InsertAfter(here, t);
  }
  return AddHead(t);
}

POSITION CKadelWrk::InsertAfter(POSITION& pos, CKadelWrkTrk* t) { return Insert(m_trks, pos, true, t, &CKadelWrkTrk::SetPosTrk); }

POSITION CKadelWrk::InsertBefore(POSITION& pos, CKadelWrkTrk* t) { return Insert(m_trks, pos, false, t, &CKadelWrkTrk::SetPosTrk); }

void CKadelWrk::Remove(CKadelWrkTrk* t, POSITION start) { RemoveFrom(m_trks, t, start); }

void CKadelWrk::Remove(POSITION& pos) { RemoveAt(m_trks, pos); }

int CKadelWrk::GetTrkList(CKadelTrkList** out) {
  if (out) *out = &m_trks;
  return 1;
}

int64_t CKadelWrk::GetStartTime() const {
  int64_t t = KADEL_NO_TIME;
  for (POSITION p = m_trks.GetHeadPosition(); p;) {
    const CKadelWrkTrk* trk = m_trks.GetNext(p);
    // Track 0 does not count towards the song's extent; if no other track has an earlier time,
    // KADEL_NO_TIME comes back.
    if (trk->GetTrkNo() != 0 && trk->GetStartTime() < t) t = trk->GetStartTime();
  }
  return t;
}

int64_t CKadelWrk::GetEndTime() const {
  int64_t t = 0;
  for (POSITION p = m_trks.GetHeadPosition(); p;) {
    const CKadelWrkTrk* trk = m_trks.GetNext(p);
    if (trk->GetTrkNo() != 0 && trk->GetEndTime() > t) t = trk->GetEndTime();
  }
  return t;
}

void CKadelWrk::Clear() {
  ClearTrkList();
  ClearEvntPosArray(0);
}

int CKadelWrk::GetEvntNum() {
  int n = 0;
  for (POSITION p = m_trks.GetHeadPosition(); p;) n += m_trks.GetNext(p)->GetEvntNum();
  m_evntNum = static_cast<DWORD>(n);
  return n;
}

int CKadelWrk::GetMeasBlk(CKadelWrkBlk** out) const {
  if (out) *out = m_measBlk;
  return m_measBlk ? 1 : 0;
}

int CKadelWrk::GetEvntPosArray(CKadelEvntPosTable** out) {
  if (out) *out = &m_evntPos;
  return 1;
}

void CKadelWrk::ClearTrkList() {
  // The pointer and the table made from its block are dropped before the tracks are deleted, so no
  // lookup can reach a block that is going away.
  m_measBlk = nullptr;
  CKadelWrk::DropMeasMap();
  while (!m_trks.IsEmpty()) delete m_trks.RemoveHead();
}

void CKadelWrk::CopyTrkList(const CKadelTrkList* src) {
  if (!src) return;
  for (POSITION p = src->GetHeadPosition(); p;) {
    const CKadelWrkTrk* s = src->GetNext(p);
    auto* t = new CKadelWrkTrk(this, s->GetTrkNo(), s->GetCh(), s->GetPort());
    // The track joins the list before its contents are assigned, so the copying works on a track
    // that is already part of this root.
    AddTail(t);
    *t = *s;
  }
}

// ---- part re-assignment, block merge, ports ----

int CKadelWrk::AssignWrk() {
  // More tracks than parts cannot be numbered, so nothing is changed then.
  if (m_trks.IsEmpty() || m_trks.GetCount() > m_maxPartNum) return 1;
  std::vector<int> used(static_cast<size_t>(m_maxPartNum > 0 ? m_maxPartNum : 1), 0);
  CKadelTrkList normal, drumTen, drumOther;
  if (DivWrkTrkList(&m_trks, &normal, &drumTen, &drumOther)) return 1;
  // With a drum track present, normal tracks leave out 10, 26 and so on, so that these stay free
  // for the drums.
  const int skip = !drumTen.IsEmpty() || !drumOther.IsEmpty();
  int r = NormalAssign(m_maxPartNum, &normal, skip, used.data());
  if (r == 0 && skip) {
    // Tracks already on a drum number go first and mark it as used; the other drum tracks then
    // look among what is left.
    r = DrumAssign(m_maxPartNum, &drumTen, used.data());
    if (r == 0) r = DrumAssign(m_maxPartNum, &drumOther, used.data());
  }
  return r;
}

int CKadelWrk::DivWrkTrkList(CKadelTrkList* all, CKadelTrkList* normal, CKadelTrkList* drumTen,
                             CKadelTrkList* drumOther) {
  int sorted = 0;
  for (POSITION p = all->GetHeadPosition(); p;) {
    CKadelWrkTrk* t = all->GetNext(p);
    CKadelWrkBlk* first = t->GetBlkAt(0);
    // The first block decides the kind, so a track without blocks lands in no list and keeps its
    // number.
    if (!first) continue;
    if (first->GetPartMode() == 0) normal->AddTail(t);
    else if (t->GetTrkNo() % 16 == 10) drumTen->AddTail(t);
    else drumOther->AddTail(t);
    ++sorted;
  }
  return sorted ? 0 : 1;
}

int CKadelWrk::NormalAssign(int maxParts, CKadelTrkList* normal, int skip, int* used) {
  int no = 0;
  for (POSITION p = normal->GetHeadPosition(); p;) {
    CKadelWrkTrk* t = normal->GetNext(p);
    while (skip && no % 16 == 10) ++no;
    // Numbers left out can use up the range early: with 32 parts, 31 normal tracks beside a drum
    // track fail, as 10 and 26 leave 30 numbers. Tracks handled before the failure keep their new
    // numbers.
    if (no > maxParts - 1) {
      DispErrMsg("", "CKadelWrk", "NormalAssign", "");
      return 1;
    }
    t->SetTrkNo(static_cast<DWORD>(no));
    used[no] = 1;
    ++no;
  }
  return 0;
}

int CKadelWrk::DrumAssign(int maxParts, CKadelTrkList* tracks, int* used) {
  for (POSITION p = tracks->GetHeadPosition(); p;) {
    CKadelWrkTrk* t = tracks->GetNext(p);
    DWORD no = t->GetTrkNo();
    if (GetFreeDrumTrkNo(maxParts, used, &no)) {
      DispErrMsg("", "CKadelWrk", "DrumAssign", "");
      return 1;
    }
    t->SetTrkNo(no);
    // A track may keep a drum number beyond the parts, such as 26 with 16 parts, which has no slot
    // in `used`.
    if (no < static_cast<DWORD>(maxParts)) used[no] = 1;
  }
  return 0;
}

int CKadelWrk::GetFreeDrumTrkNo(int maxParts, int* used, DWORD* no) {
  // A number that is 10 modulo 16 is kept without a look at `used`.
  if (*no % 16 == 10) return 0;
  for (int n = 10; n < maxParts; n += 16)
    if (!used[n]) {
      *no = static_cast<DWORD>(n);
      return 0;
    }
  // With the drum numbers taken, the lowest free number of any kind will do.
  for (int n = 0; n < maxParts; ++n)
    if (!used[n]) {
      used[n] = 1;
      *no = static_cast<DWORD>(n);
      return 0;
    }
  return 1;
}

int CKadelWrk::MergeBlk() {
  CKadelWrkBlk* target = nullptr;
  for (POSITION tp = m_trks.GetHeadPosition(); tp;) {
    CKadelWrkTrk* t = m_trks.GetNext(tp);
    // Track 0 is left out; the first block found on another track becomes the target and receives
    // the notes of the blocks after it.
    if (t->GetTrkNo() == 0) continue;
    for (POSITION bp = t->GetHeadPos(); bp;) {
      CKadelWrkBlk* b = t->GetNext(bp);
      if (!target) {
        target = b;
        continue;
      }
      CKadelEvntList* list = b->GetEvntList();
      for (POSITION ep = list->GetHeadPosition(); ep;) {
        // The position is kept because `ep` must have moved on before the entry is removed.
        POSITION here = ep;
        CKadelWrkEvnt* e = list->GetNext(ep);
        if (!IsNote(e)) continue;
        // The note leaves its old list before it gets the new owner and place; its position entry
        // is reset last, when both are settled. Other events stay in their blocks.
        list->RemoveAt(here);
        e->SetOwner(target);
        target->Sort(e, 0);
        ResetEvntPos(e);
      }
    }
  }
  return 0;
}

int CKadelWrk::SetPortChNum(CKadelPref* pref) {
  CKadelPrefSep* sep = pref ? pref->GetSep() : nullptr;
  if (!sep || sep->GetGen() == 0) return 1;
  int n = 0;
  POSITION p = m_trks.GetHeadPosition();
  // The first track in the list is passed over whatever its number, so the second one gets entry
  // 0.
  if (p) m_trks.GetNext(p);
  // Ends with whichever runs out first; tracks beyond the entries keep their port and channel. The
  // result is 1 in every case.
  while (p && n < sep->GetGen()) {
    CKadelWrkTrk* t = m_trks.GetNext(p);
    t->SetPort(sep->GetPort(static_cast<BYTE>(n)));
    t->SetCh(sep->GetCh(static_cast<BYTE>(n)));
    ++n;
  }
  return 1;
}

int CKadelWrk::UsedPortCh(DWORD port, DWORD ch) {
  POSITION p = m_trks.GetHeadPosition();
  // Leaves out the first track just as SetPortChNum does.
  if (p) m_trks.GetNext(p);
  while (p) {
    const CKadelWrkTrk* t = m_trks.GetNext(p);
    if (t->GetPort() == port && t->GetCh() == ch) return 1;
  }
  return 0;
}

CKadelMeasHold::CKadelMeasHold(CKadelWrk* wrk, bool now) : m_wrk(wrk) {
  if (now) Hold();
}

void CKadelMeasHold::Hold() {
  // Counts one hold per object however often it is called, so a single Release balances it.
  // Without a root nothing is held.
  if (m_wrk && !m_held) m_wrk->HoldMeasMap();
  m_held = m_wrk != nullptr;
}

void CKadelMeasHold::Release() {
  // A second call does nothing, which keeps the root's count from falling for a hold that was
  // already given back.
  if (m_held) m_wrk->ReleaseMeasMap();
  m_held = false;
}

