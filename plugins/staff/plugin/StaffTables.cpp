/*
 * Builds and answers from two sets of tables read off the song: meter spans, which turn times into
 * beat indices and back, and signature changes with their header widths plus one clef list per
 * staff. Both builds take the ticks per quarter first, then walk the conductor track's first block
 * through ForEachEvent. Signature building runs in a fixed order, because later steps look up and
 * widen the entries earlier ones made. Lookups walk the lists from the head and stop at the first
 * later entry, so the meter and signature lists must stay in ascending time. The tables own their
 * entries, and a rebuild frees them, so pointers from lookups last only until then.
 */
#include "plugins/staff/plugin/StaffTables.h"

#include <algorithm>

#include "framework/doc/Lists.h"
#include "platform/com/Com.h"
#include "plugins/staff/plugin/StaffDoc.h"

namespace {

constexpr DWORD kAllKinds = 0x3F0FFF;
// Key indices run 0 to 14, the signed count of sharps or flats plus 7, so 7 means no accidentals.
constexpr BYTE kKeyNone = 7;

int Digits(int n) { return n >= 100 ? 3 : n >= 10 ? 2 : 1; }
// Five units plus seven per accidental: index 9, two sharps, gives 5 + 7 * 2 = 19. Indices above
// 14, kNoChange among them, take no room.
BYTE KeyWidth(BYTE key) {
  if (key == kKeyNone || key > 14) return 0;
  return static_cast<BYTE>(5 + 7 * std::abs(key - 7));
}

// A conductor-track repeat bar: the sequencer-specific mark of kinds 0, 1, 2, 10 and 11.
bool IsRepeatBar(const tagMPEVENT& e) {
  // The length test has to come first, since the mark is recognised by its first five bytes.
  if (e.kind != MPEVENT_META || !e.data || e.length < 5) return false;
  const BYTE* d = e.data;
  if (d[0] != 0x7F || d[1] != 0x43 || d[2] != 0x00 || d[3] != 0x02) return false;
  return d[4] <= 2 || d[4] == 10 || d[4] == 11;
}

// Serves both track and block records. Nulling the pointers makes a second call on the same record
// harmless, which the block walk in BuildSignatureTables relies on.
template <class Record>
void FreeParts(Record& r) {
  if (r.name) CoTaskMemFree(r.name);
  if (r.attach) r.attach->Release();
  r.name = nullptr;
  r.attach = nullptr;
}

// The conductor track's first block and its start.
bool ConductorBlock(CStaffDoc* doc, POSITION* track, POSITION* block, int* start) {
  _MPTRACKINFO t{};
  POSITION next = nullptr;
  if (!doc->GetFirstTrack(track, &t, &next, 31) || !*track) return false;
  FreeParts(t);
  _MPBLOCKINFO b{};
  if (!doc->GetFirstBlock(*track, block, &b, &next, 31) || !*block) return false;
  *start = static_cast<int>(b.start);
  FreeParts(b);
  return true;
}

// Every event of a block, read with all kinds; `f` sees each record, whose data is freed after.
template <class F>
void ForEachEvent(CStaffDoc* doc, POSITION track, POSITION block, F&& f) {
  POSITION event = nullptr, next = nullptr;
  tagMPEVENT e{};
  BOOL ok = doc->GetFirstEventEx(track, block, &event, &e, &next, kAllKinds);
  while (ok && event) {
    const bool more = f(e, event);
    ClearEventRecord(&e);
    if (!more || !next) break;
    ok = doc->GetNextEventEx(track, block, &event, &e, &next, kAllKinds);
  }
  ClearEventRecord(&e);
}

// Measures count from 1, which is also the answer if the conversion writes nothing.
int MeasureOf(CStaffDoc* doc, int t) {
  int m = 1, beat = 1;
  UINT tick = 0;
  doc->TicksToPosition(t, &m, &beat, &tick, MPTIME_TICKS, 0);
  return m;
}

// Measure numbers below 1 are taken as 1.
int MeasureStart(CStaffDoc* doc, int m) {
  int64_t t = 0;
  doc->PositionToTicks(std::max(m, 1), 1, 0, &t, MPTIME_TICKS, 0);
  return static_cast<int>(t);
}

}  // namespace

// ---------------------------------------------------------------- changes

CSignatureChange::CSignatureChange(DWORD time, DWORD q) : m_time(time), m_beatLength(q), m_tpq(q) {}

// The widths stay 0 here, as nothing calls Recompute; a later setter such as SetKey brings in the
// time signature's 18 units. The caller owns the result until a list takes it.
CSignatureChange* CSignatureChange::MakeDefault(DWORD q) {
  auto* c = new CSignatureChange(0, q);
  c->m_key = kKeyNone;
  c->m_denominator = 4;
  return c;
}

// Every setter that touches a part ends here, so that the header width stays the sum of the four
// parts. The time signature takes 18 units per digit of its longer number: 12/8 gives 18 * 2 = 36.
// The kNoChange test cannot mistake a real denominator, as those are powers of two up to 64.
void CSignatureChange::Recompute() {
  m_timeSigWidth = m_denominator == kNoChange ? 0 : static_cast<BYTE>(18 * std::max(Digits(m_numerator), Digits(m_denominator)));
  m_headerWidth = m_timeSigWidth + m_keyWidth + m_clefWidth + m_barSignWidth;
}

void CSignatureChange::SetKeyFromEvent(const BYTE* data, POSITION event) {
  // Byte 1 is signed: 0xFD is -3, three flats, and gives index 4. A value below -7 wraps round on
  // the cast to BYTE, so the single test against 14 catches both ends.
  int key = static_cast<BYTE>(static_cast<signed char>(data[1]) + 7);
  if (key > 14) key = kKeyNone;
  m_key = static_cast<BYTE>(key);
  m_mode = data[2];
  m_keyWidth = KeyWidth(m_key);
  m_keyEvent = event;
  Recompute();
}

void CSignatureChange::SetKey(const SignatureSummary& key, POSITION event) {
  m_time = key.time;
  m_key = key.key;
  m_mode = key.mode;
  m_keyEvent = event;
  m_keyWidth = KeyWidth(m_key);
  Recompute();
}

void CSignatureChange::GetKey(SignatureSummary* out) const {
  out->time = m_time;
  out->key = m_key;
  out->mode = m_mode;
}

// A zero numerator or an exponent of 7 or more is refused and leaves the change as it was. For 6/8
// at 480 ticks per quarter, byte 2 is 3, so the denominator is 8 and the beat (4 * 480) >> 3 = 240
// ticks.
BOOL CSignatureChange::SetMeterFromEvent(const BYTE* data) {
  if (data[1] == 0 || data[2] >= 7) return FALSE;
  m_numerator = data[1];
  m_denominator = static_cast<BYTE>(1 << data[2]);
  m_beatLength = (4 * m_tpq) >> data[2];
  Recompute();
  return TRUE;
}

// Sets the width apart from the key: a change to no accidentals has no width of its own, but needs
// the room of the key it cancels.
void CSignatureChange::SetKeyWidthFrom(BYTE keyIndex) {
  m_keyWidth = KeyWidth(keyIndex);
  Recompute();
}

// A fixed width, not a sum: several clef marks on one bar line widen it once.
void CSignatureChange::MarkClefChange() {
  m_clefWidth = 34;
  Recompute();
}

void CSignatureChange::MarkBarSign() {
  m_barSignWidth = 20;
  Recompute();
}

// The values are matched to SignatureSummary by position, so a field added or moved there must be
// added or moved here too.
void CSignatureChange::GetInfo(SignatureSummary* out) const {
  *out = {m_time,         m_key,          m_mode,     m_numerator, m_denominator, m_headerWidth,
          m_timeSigWidth, m_keyWidth,     m_beatLength, m_clefWidth, m_barSignWidth};
}

// Each stave has four bits, stave 1 the lowest, as in the setting's m_word5: clef 3 for stave 1
// turns 0x0010 into 0x0013. Other stave numbers leave the word alone, though the time is still set
// and the word handed back.
void CClefChange::Set(DWORD time, int stave, int clef, WORD* clefs) {
  m_time = time;
  if (stave == 1) m_clefs = static_cast<WORD>((m_clefs & ~0x000F) | (clef & 0x0F));
  else if (stave == 2) m_clefs = static_cast<WORD>((m_clefs & ~0x00F0) | ((clef & 0x0F) << 4));
  else if (stave == 3) m_clefs = static_cast<WORD>((m_clefs & 0x00FF) | ((clef & 0x0F) << 8));
  *clefs = m_clefs;
}

CTimeObList::~CTimeObList() { DeleteAll(); }

void CTimeObList::DeleteAll() {
  while (!IsEmpty()) delete static_cast<CSignatureChange*>(RemoveHead());
}

BOOL CTimeObList::Append(CSignatureChange* change) {
  AddTail(change);
  return TRUE;
}

BOOL CTimeObList::AddHeadChange(CSignatureChange* change) {
  AddHead(change);
  return TRUE;
}

// A change goes before the first strictly later one, so it lands behind entries of the same time.
POSITION CTimeObList::InsertSorted(DWORD time, CSignatureChange* change) {
  for (POSITION p = GetHeadPosition(); p;) {
    const POSITION here = p;
    if (static_cast<CSignatureChange*>(GetNext(p))->m_time > time) return InsertBefore(here, change);
  }
  return AddTail(change);
}

CClefChangeList::~CClefChangeList() {
  while (!IsEmpty()) delete static_cast<CClefChange*>(RemoveHead());
}

// Matches the exact time only; ClefAt answers which clefs are in force.
CClefChange* CClefChangeList::Find(DWORD time) const {
  for (POSITION p = GetHeadPosition(); p;) {
    auto* c = static_cast<CClefChange*>(GetNext(p));
    if (c->m_time == time) return c;
    if (c->m_time > time) break;
  }
  return nullptr;
}

// ---------------------------------------------------------------- tables

CStaffTables::CStaffTables() = default;

// The lists hold bare pointers, so the objects must be deleted before the members go.
CStaffTables::~CStaffTables() {
  ClearSignatureTables();
  while (!m_meters.IsEmpty()) delete static_cast<CMeasInfo*>(m_meters.RemoveHead());
}

void CStaffTables::BuildMeterList(CStaffDoc* doc) {
  while (!m_meters.IsEmpty()) delete static_cast<CMeasInfo*>(m_meters.RemoveHead());
  int q = 0;
  // An unusable answer keeps the previous resolution. This has to be settled before the walk,
  // since each span is made with it.
  if (doc->GetTimeValue(2, &q) && q > 0) m_tpq = static_cast<DWORD>(q);
  CDocAccess read(doc);
  POSITION track = nullptr, block = nullptr;
  int start = 0;
  if (!read.IsOpen() || !ConductorBlock(doc, &track, &block, &start)) return;
  ForEachEvent(doc, track, block, [&](const tagMPEVENT& e, POSITION) {
    if (e.kind == MPEVENT_META && e.data && e.length >= 3 && e.data[0] == 0x58) {
      auto* m = new CMeasInfo(m_tpq);
      m->Set(static_cast<unsigned long>(e.time + start), e.data);
      m_meters.AddTail(m);
    }
    return true;
  });
  // Needs the finished list, because BeatOfTime walks it. The index is capped at 0x7FFF.
  m_maxBeat = std::min(BeatOfTime(MeasureStart(doc, 9999)), 0x7FFF);
}

// Sums whole beats span by span, with quarter-note beats before the first meter. With 480 ticks
// per quarter and a meter at 1920 whose beat is 240, time 2400 gives 1920 / 480 + 480 / 240 = 6. A
// beat cut short by a meter change is not counted.
int CStaffTables::BeatOfTime(int t) const {
  int s = 0, b = static_cast<int>(m_tpq), n = 0;
  for (POSITION p = m_meters.GetHeadPosition(); p;) {
    const auto* m = static_cast<const CMeasInfo*>(m_meters.GetNext(p));
    if (static_cast<int>(m->m_time) > t) break;
    n += (static_cast<int>(m->m_time) - s) / b;
    s = static_cast<int>(m->m_time);
    // Keeps a zero beat length from causing a division by zero.
    b = std::max(1, static_cast<int>(m->m_beatLength));
  }
  return n + (t - s) / b;
}

// The inverse of BeatOfTime: in the same example, beat 6 lies past the 4 beats of the first span,
// so it starts at 1920 + (6 - 4) * 240 = 2400. A beat equal to the count at a change is still
// worked out from the earlier span.
int CStaffTables::BeatStart(int i) const {
  int c = 0, d = 0, b = static_cast<int>(m_tpq);
  for (POSITION p = m_meters.GetHeadPosition(); p;) {
    const auto* m = static_cast<const CMeasInfo*>(m_meters.GetNext(p));
    const int g = c + (static_cast<int>(m->m_time) - d) / b;
    if (i <= g) return d + (i - c) * b;
    c = g;
    d = static_cast<int>(m->m_time);
    b = std::max(1, static_cast<int>(m->m_beatLength));
  }
  return d + (i - c) * b;
}

// m_clefTracks and m_clefLists are matched by index, so they are emptied together.
void CStaffTables::ClearSignatureTables() {
  m_signatures.DeleteAll();
  for (CClefChangeList* l : m_clefLists) delete l;
  m_clefLists.clear();
  m_clefTracks.clear();
}

void CStaffTables::RebuildSignatures(CStaffDoc* doc, const std::vector<ShownStaff>& staves) {
  // The build only adds to the tables, so old entries must go first.
  ClearSignatureTables();
  BuildSignatureTables(doc, staves);
}

CSignatureChange* CStaffTables::FindSignatureChange(DWORD t) const {
  for (POSITION p = m_signatures.GetHeadPosition(); p;) {
    CSignatureChange* c = m_signatures.At(p);
    m_signatures.GetNext(p);
    if (c->m_time == t) return c;
    if (c->m_time > t) break;
  }
  return nullptr;
}

// The table keeps ownership of the result. Unsorted adding suits only a time later than every
// entry.
CSignatureChange* CStaffTables::EnsureChangeAt(DWORD t, bool sorted) {
  if (CSignatureChange* c = FindSignatureChange(t)) return c;
  auto* c = new CSignatureChange(t, m_tpq);
  if (sorted) m_signatures.InsertSorted(t, c);
  else m_signatures.Append(c);
  return c;
}

// Fills `out` with the key and meter in force at t, and returns the time of the next change, or of
// the last one when none follows. With changes at 0 and 1920, both t = 1000 and t = 3000 return
// 1920, so callers must compare the result with t. An empty table gives 0 and a zeroed summary.
int CStaffTables::SignatureAt(DWORD t, SignatureSummary* out) const {
  *out = {};
  POSITION p = m_signatures.GetHeadPosition();
  if (!p) return 0;
  m_signatures.At(p)->GetInfo(out);
  // The opening entry never reports widths, not even for t = 0.
  out->headerWidth = out->timeSigWidth = out->keyWidth = out->clefWidth = out->barSignWidth = 0;
  DWORD last = out->time;
  m_signatures.GetNext(p);
  while (p) {
    const CSignatureChange* c = m_signatures.At(p);
    m_signatures.GetNext(p);
    if (c->m_time > t) return static_cast<int>(c->m_time);
    out->time = last = c->m_time;
    // A change may carry only a key, a meter or a width; kNoChange fields let the earlier value
    // run on.
    if (c->m_key != kNoChange) {
      out->key = c->m_key;
      out->mode = c->m_mode;
    }
    if (c->m_denominator != kNoChange) {
      out->numerator = c->m_numerator;
      out->denominator = c->m_denominator;
      out->beatLength = c->m_beatLength;
    }
    // Header widths count only when t is the very time of the change; later times get 0.
    const bool here = c->m_time == t;
    out->timeSigWidth = here ? c->m_timeSigWidth : 0;
    out->keyWidth = here ? c->m_keyWidth : 0;
    out->clefWidth = here ? c->m_clefWidth : 0;
    out->barSignWidth = here ? c->m_barSignWidth : 0;
    out->headerWidth = here ? c->m_headerWidth : 0;
  }
  return static_cast<int>(last);
}

// Gives the clef word in force at t and returns the time it began. An unknown track gives 0 with
// both outputs zeroed, but 0 is also the answer while a clef list's entry at time 0 is in force.
int CStaffTables::ClefAt(POSITION track, DWORD t, DWORD* time, WORD* clefs) const {
  *time = 0;
  *clefs = 0;
  const auto it = std::find(m_clefTracks.begin(), m_clefTracks.end(), track);
  if (it == m_clefTracks.end()) return 0;
  const CClefChangeList* list = m_clefLists[static_cast<size_t>(it - m_clefTracks.begin())];
  POSITION p = list->GetHeadPosition();
  if (!p) return 0;
  static_cast<const CClefChange*>(list->GetNext(p))->Get(time, clefs);
  while (p) {
    const auto* c = static_cast<const CClefChange*>(list->GetNext(p));
    if (c->m_time > t) break;
    c->Get(time, clefs);
  }
  return static_cast<int>(*time);
}

// `clefs` is the running word: a new entry starts from it, one stave is replaced, and the result
// is passed on to the next mark. `shift` moves the marks of a link's source to the link's place:
// for a source at 1920 and a link at 7680, a mark at 2000 counts as 7760.
void CStaffTables::AddClefMarks(CStaffDoc* doc, POSITION markTrack, int shift, CClefChangeList* list, WORD* clefs) {
  POSITION pos = nullptr;
  if (!doc->GetScoreMarkList(markTrack, &pos)) return;
  while (pos) {
    int art = 0;
    if (!doc->FindScoreMark(markTrack, pos, &art)) break;
    SCOREMARKRECORD mark{};
    if (doc->HasScoreData(art) && doc->GetScoreMark(art, 0, &mark)) {
      // Freed before the kind is tested, so that marks of other kinds don't leak their text.
      if (mark.text) CoTaskMemFree(mark.text);
      int entryTime = 0;
      if (mark.kind >= 45 && mark.kind <= 48 && doc->GetScoreBlockTime(art, &entryTime)) {
        // The mark's time counts from its score block, hence the sum.
        const int t = entryTime + mark.time + shift;
        const int m = MeasureOf(doc, t);
        // Marks in measure 1 are passed over, so the clefs from the staff setting hold there.
        // Later marks move to the start of their measure: in 4/4 at 480 ticks, one at 2100 takes
        // effect at 1920.
        if (m > 1) {
          const DWORD s = static_cast<DWORD>(MeasureStart(doc, m));
          EnsureChangeAt(s, true)->MarkClefChange();
          CClefChange* c = list->Find(s);
          if (!c) {
            c = new CClefChange(s, *clefs);
            list->AddTail(c);
          }
          c->Set(s, mark.display1, mark.kind - 45, clefs);
        }
      }
    }
    if (!doc->NextScoreMark(markTrack, &pos)) break;
  }
}

void CStaffTables::BuildSignatureTables(CStaffDoc* doc, const std::vector<ShownStaff>& staves) {
  int q = 0;
  if (doc->GetTimeValue(2, &q) && q > 0) m_tpq = static_cast<DWORD>(q);
  CDocAccess read(doc);
  POSITION conductor = nullptr, block = nullptr;
  int start = 0;
  if (!read.IsOpen() || !ConductorBlock(doc, &conductor, &block, &start)) return;
  // 1. Keys and time signatures at the starts of their measures.
  BYTE keyInForce = kKeyNone;
  ForEachEvent(doc, conductor, block, [&](const tagMPEVENT& e, POSITION event) {
    // Both setters read bytes 1 and 2, so shorter events are skipped. Key and meter events of one
    // measure share an entry, and the later of two alike wins.
    if (e.kind != MPEVENT_META || !e.data || e.length < 3 || (e.data[0] != 0x58 && e.data[0] != 0x59)) return true;
    const DWORD s = static_cast<DWORD>(MeasureStart(doc, MeasureOf(doc, static_cast<int>(e.time) + start)));
    CSignatureChange* c = FindSignatureChange(s);
    if (!c) {
      c = new CSignatureChange(s, m_tpq);
      m_signatures.Append(c);
    }
    if (e.data[0] == 0x59) {
      // Saved before it is overwritten: going from two sharps (9) to none (7) takes its width, 19,
      // from the old key.
      const BYTE before = keyInForce;
      c->SetKeyFromEvent(e.data, event);
      if (c->m_key == kKeyNone) c->SetKeyWidthFrom(before);
      keyInForce = c->m_key;
    } else {
      c->SetMeterFromEvent(e.data);
    }
    return true;
  });
  // 2. The song's start.
  if (m_signatures.IsEmpty()) {
    m_signatures.AddHeadChange(CSignatureChange::MakeDefault(m_tpq));
  } else {
    // SignatureAt takes the first entry's key and meter as they stand, so the table has to open at
    // time 0 with values to carry forward.
    CSignatureChange* first = m_signatures.At(m_signatures.GetHeadPosition());
    if (first->m_time != 0) {
      m_signatures.AddHeadChange(CSignatureChange::MakeDefault(m_tpq));
    } else if (first->m_key == kNoChange) {
      first->m_key = kKeyNone;
      first->m_mode = 0;
    } else if (first->m_denominator == kNoChange) {
      CSignatureChange* d = CSignatureChange::MakeDefault(m_tpq);
      SignatureSummary key{};
      // The key and its event must be copied out before the old head is deleted.
      first->GetKey(&key);
      d->SetKey(key, first->m_keyEvent);
      delete static_cast<CSignatureChange*>(m_signatures.RemoveHead());
      m_signatures.AddHeadChange(d);
    }
  }
  // 3. Clef marks of the shown tracks.
  for (const ShownStaff& staff : staves) {
    if (!FindSignatureChange(0)) m_signatures.AddHeadChange(new CSignatureChange(0, m_tpq));
    auto* list = new CClefChangeList;
    // The setting's clefs open the list at time 0; without a setting the word is 0.
    WORD clefs = staff.setting ? staff.setting->m_word5 : 0;
    list->AddTail(new CClefChange(0, clefs));
    m_clefLists.push_back(list);
    m_clefTracks.push_back(staff.track);
    AddClefMarks(doc, staff.track, 0, list, &clefs);
    // Link blocks show their source's clef marks at their own times.
    POSITION b = nullptr, next = nullptr;
    _MPBLOCKINFO rec{};
    BOOL ok = doc->GetFirstBlock(staff.track, &b, &rec, &next, 4);
    while (ok && b) {
      FreeParts(rec);
      if (rec.type == 4 && rec.linkTrack && rec.linkBlock) {
        _MPBLOCKINFO source{};
        // An unreadable source ends the block walk for this staff; the marks gathered so far stay.
        if (!doc->GetBlock(rec.linkTrack, rec.linkBlock, &source, 31)) break;
        FreeParts(source);
        DWORD at = 0;
        WORD linked = 0;
        ClefAt(rec.linkTrack, static_cast<DWORD>(rec.start), &at, &linked);
        AddClefMarks(doc, rec.linkTrack, static_cast<int>(rec.start - source.start), list, &linked);
      }
      if (!next) break;
      ok = doc->GetNextBlock(staff.track, &b, &rec, &next, 4);
    }
    FreeParts(rec);
  }
  // 4. Repeat bars widen the header of the bar line nearest to them.
  ForEachEvent(doc, conductor, block, [&](const tagMPEVENT& e, POSITION) {
    if (!IsRepeatBar(e)) return true;
    const int t = static_cast<int>(e.time) + start, m = MeasureOf(doc, t);
    const int b0 = MeasureStart(doc, m), e0 = MeasureStart(doc, m + 1);
    // Past or exactly at the middle, the later bar line is taken: in a measure from 1920 to 3840,
    // a mark at 2000 goes to 1920 and one at 2880 to 3840.
    const DWORD bar = static_cast<DWORD>(t + (e0 - b0) / 2 < e0 ? b0 : e0);
    // Only bar lines that already have an entry are widened; none is made here. Running last lets
    // entries made for clef marks count too.
    if (CSignatureChange* c = FindSignatureChange(bar); c && c->m_barSignWidth == 0) c->MarkBarSign();
    return true;
  });
}
