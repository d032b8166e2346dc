/*
 * Turns tempo expressions into CKadelWrkUtil edits of the conductor block and lists their
 * parameters as texts. The point kinds check their own values and then share AtPoint, which works
 * out the tick and runs the kind's edit. The curve kind resolves a start and an end itself, while
 * fermata and breath walk their note list and derive a range from each note's time and gate time.
 * The event type set by the constructor decides which stored fields count, both in conversion and
 * in the texts. A conversion returns 0 on success and non-zero on failure.
 */
#include "kadel/expr/KadelExpTempo.h"

#include "kadel/expr/ExpTexts.h"
#include "kadel/expr/KadelExpUtil.h"
#include "kadel/work/KadelTexts.h"
#include "kadel/work/KadelWrkUtil.h"

namespace et = zep::kadel::exptext;
using zep::kadel::text::kEditStage1;

IMPLEMENT_DYNAMIC(CKadelExpTempo, CKadelExpEvnt)
IMPLEMENT_DYNAMIC(CKadelExpTempoAbs, CKadelExpTempo)
IMPLEMENT_DYNAMIC(CKadelExpTempoAbsRel, CKadelExpTempo)
IMPLEMENT_DYNAMIC(CKadelExpTempoRelFix, CKadelExpTempo)
IMPLEMENT_DYNAMIC(CKadelExpTempoRel, CKadelExpTempo)
IMPLEMENT_DYNAMIC(CKadelExpTempoRelCrv, CKadelExpTempoRel)
IMPLEMENT_DYNAMIC(CKadelExpTempoHold, CKadelExpTempo)
IMPLEMENT_DYNAMIC(CKadelExpTempoFermata, CKadelExpTempoHold)
IMPLEMENT_DYNAMIC(CKadelExpTempoBreath, CKadelExpTempoHold)

namespace {
CString ProcNo(BYTE type) { return CString(et::kProcNoIs) + et::Num(type); }
// The upper half of the time is dropped before printing, so 4294967297 (2^32 + 1) gives "1".
CString Low32(int64_t t) { return et::Num(static_cast<long>(static_cast<DWORD>(t))); }
}  // namespace

// ---- the family base ----

CKadelExpTempo::CKadelExpTempo(CKadelExpBlk* owner, unsigned long evntNo, BYTE type, const CKadelMeas* pos)
    : CKadelExpEvnt(owner, evntNo), m_type(type), m_time(0) {
  // CKadelExpTempoHold passes a null position, because its times come from the listed notes; m_pos
  // then keeps its default value.
  if (pos) m_pos = *pos;
  // Event type 1 marks the position form and 2 the time form. AtPoint and PointParam rely on it to
  // choose between m_pos and m_time.
  SetEvntType(1);
}

CKadelExpTempo::CKadelExpTempo(CKadelExpBlk* owner, unsigned long evntNo, BYTE type, int64_t time)
    : CKadelExpEvnt(owner, evntNo), m_type(type), m_time(time) {
  SetEvntType(2);
}

void CKadelExpTempo::CopyFrom(const CKadelExpTempo& other) {
  CKadelExpEvnt::CopyFrom(other);
  m_type = other.m_type;
  m_pos = other.m_pos;
  m_time = other.m_time;
}

void CKadelExpTempo::PointParam(CStringList& params) const {
  if (GetEvntType() == 1) params.AddTail(et::Meas(m_pos));
  else if (GetEvntType() == 2) params.AddTail(Low32(m_time));
}

bool CKadelExpTempo::Target(CKadelWrkBlk** blk, CKadelWrk** wrk) const {
  if (!GetOwnerBlk()) return false;
  CKadelWrkBlk* b = GetMidWrkBlkPtr(0);
  CKadelWrk* w = b ? b->GetWrk() : nullptr;
  if (!w) return false;
  *blk = b;
  *wrk = w;
  return true;
}

// Common path of the point kinds: it finds the conductor block, refuses unknown types, resolves
// the tick and calls `step` with it. The kinds differ only in the step and in the three report
// texts, one per type.
template <class Step>
int CKadelExpTempo::AtPoint(const char* const details[3], Step step) {
  CKadelWrkBlk* blk = nullptr;
  CKadelWrk* wrk = nullptr;
  if (!Target(&blk, &wrk)) {
    Report(kEditStage1, "", "ConvToWrk", "");
    return 1;
  }
  // This check must come before any use of details[m_type], as the array has just three entries.
  if (m_type > 2) {
    Report(kEditStage1, et::kUnknownProcNo, "ConvToWrk", ProcNo(m_type));
    return 1;
  }
  // The time form uses m_time as it is, and the position form overwrites t below. The edit works
  // on this copy, so m_time stays unchanged and the expression can be converted again.
  int64_t t = m_time;
  int rc = 0;
  if (GetEvntType() == 1) rc = CKadelWrkUtil::GetTime(wrk, 0, &m_pos, &t);
  // Type 0 leaves the point where it is; types 1 and 2 pass t to be moved in place. Each step runs
  // only if the one before it returned 0, so a failed lookup never reaches the edit.
  if (!rc && m_type != 0) rc = CKadelWrkUtil::GetTime(wrk, m_type, t);
  if (!rc) rc = step(wrk, blk, t);
  if (rc) Report(kEditStage1, details[m_type], "ConvToWrk", "");
  return rc;
}

int CKadelExpTempo::Zero(const char* detail, const char* name, const char* where) {
  Report(kEditStage1, detail, where, CString(name) + " = 0");
  return 1;
}

// ---- the point kinds ----

void CKadelExpTempoAbs::CopyFrom(const CKadelExpTempoAbs& other) {
  CKadelExpTempo::CopyFrom(other);
  m_tickPerBeat = other.m_tickPerBeat;
  m_tempo = other.m_tempo;
}

int CKadelExpTempoAbs::CreWrkTempoAbs(CKadelWrk* wrk, CKadelWrkBlk* blk, int64_t time, WORD tickPerBeat,
                                      WORD tempo) {
  if (!wrk || !blk) return 1;
  return CKadelWrkUtil::TempoAbs(wrk, blk, time, tickPerBeat, tempo);
}

int CKadelExpTempoAbs::ConvToWrk() {
  static const char* const details[3] = {et::kTempoAbsType0, et::kTempoAbsType1, et::kTempoAbsType2};
  // The type has not been range-checked yet, so an unknown one borrows entry 0 to keep the index
  // valid. With type 5 and non-zero values the borrowed text goes unused, because AtPoint refuses
  // the type with its own report.
  const char* detail = details[GetType() < 3 ? GetType() : 0];
  if (m_tickPerBeat == 0) return Zero(detail, "TickPerBeat");
  if (m_tempo == 0) return Zero(detail, "Tempo");
  return AtPoint(details, [this](CKadelWrk* wrk, CKadelWrkBlk* blk, int64_t t) {
    return CreWrkTempoAbs(wrk, blk, t, m_tickPerBeat, m_tempo);
  });
}

// Takes no tempo argument, unlike the other point kinds, so ConvToWrk has no value to refuse
// before calling AtPoint.
int CKadelExpTempoAbsRel::CreWrkTempoAbsRel(CKadelWrk* wrk, CKadelWrkBlk* blk, int64_t time) {
  if (!wrk || !blk) return 1;
  return CKadelWrkUtil::TempoAbsRel(wrk, blk, time);
}

int CKadelExpTempoAbsRel::ConvToWrk() {
  static const char* const details[3] = {et::kTempoAbsRelType0, et::kTempoAbsRelType1, et::kTempoAbsRelType2};
  return AtPoint(details,
                 [this](CKadelWrk* wrk, CKadelWrkBlk* blk, int64_t t) { return CreWrkTempoAbsRel(wrk, blk, t); });
}

void CKadelExpTempoRelFix::CopyFrom(const CKadelExpTempoRelFix& other) {
  CKadelExpTempo::CopyFrom(other);
  m_mag = other.m_mag;
}

int CKadelExpTempoRelFix::CreWrkTempoRelFix(CKadelWrk* wrk, CKadelWrkBlk* blk, int64_t time, WORD mag) {
  if (!wrk || !blk) return 1;
  return CKadelWrkUtil::TempoRelFix(wrk, blk, time, mag);
}

int CKadelExpTempoRelFix::ConvToWrk() {
  static const char* const details[3] = {et::kTempoRelFixType0, et::kTempoRelFixType1, et::kTempoRelFixType2};
  // Checked before AtPoint so that a zero percentage is refused before any tempo event is touched.
  // The index is guarded as in CKadelExpTempoAbs.
  if (m_mag == 0) return Zero(details[GetType() < 3 ? GetType() : 0], "Mag");
  return AtPoint(details, [this](CKadelWrk* wrk, CKadelWrkBlk* blk, int64_t t) {
    return CreWrkTempoRelFix(wrk, blk, t, m_mag);
  });
}

// ---- two points ----

CKadelExpTempoRel::CKadelExpTempoRel(CKadelExpBlk* owner, unsigned long evntNo, BYTE type, const CKadelMeas* start,
                                     const CKadelMeas* end, WORD startMag)
    : CKadelExpTempo(owner, evntNo, type, start), m_startMag(startMag) {
  if (end) m_end = *end;
  SetEvntType(1);
}

CKadelExpTempoRel::CKadelExpTempoRel(CKadelExpBlk* owner, unsigned long evntNo, BYTE type, const CKadelMeas* start,
                                     int64_t length, WORD startMag)
    : CKadelExpTempo(owner, evntNo, type, start), m_length(length), m_startMag(startMag) {
  // Must follow the base constructor, which has just set 1 for a start position. Left at 1, the
  // conversion would read the unset m_end instead of the length.
  SetEvntType(2);
}

CKadelExpTempoRel::CKadelExpTempoRel(CKadelExpBlk* owner, unsigned long evntNo, BYTE type, int64_t start,
                                     int64_t length, WORD startMag)
    : CKadelExpTempo(owner, evntNo, type, start), m_length(length), m_startMag(startMag) {
  // The base constructor has set 2 for a start time, but in this family 2 means start position
  // plus length. Without this line the curve would start from the unset position.
  SetEvntType(3);
}

void CKadelExpTempoRel::CopyFrom(const CKadelExpTempoRel& other) {
  CKadelExpTempo::CopyFrom(other);
  m_end = other.m_end;
  m_length = other.m_length;
  m_startMag = other.m_startMag;
}

void CKadelExpTempoRelCrv::CopyFrom(const CKadelExpTempoRelCrv& other) {
  CKadelExpTempoRel::CopyFrom(other);
  m_endMag = other.m_endMag;
  m_curve = other.m_curve;
  m_devide = other.m_devide;
}

// Resolves both ends of the curve to ticks and writes it. It reports nothing itself; ConvToWrk
// reports any non-zero result.
int CKadelExpTempoRelCrv::CreWrkTempoRelCrv(BYTE type) {
  CKadelWrkBlk* blk = nullptr;
  CKadelWrk* wrk = nullptr;
  if (!Target(&blk, &wrk)) return 1;
  int64_t start = 0, end = 0;
  CKadelMeas from = Pos(), to = End();
  switch (GetEvntType()) {
    case 1:
      if (int rc = CKadelWrkUtil::GetTime(wrk, type, &from, &start)) return rc;
      // The type moves only the start. The end is converted with 0 and stays exactly at its
      // position.
      if (int rc = CKadelWrkUtil::GetTime(wrk, 0, &to, &end)) return rc;
      break;
    case 2:
      if (int rc = CKadelWrkUtil::GetTime(wrk, type, &from, &start)) return rc;
      // The length counts from the moved start: if the type moves a start of 1000 back to 960, a
      // length of 480 ends at 1440, not 1480.
      end = start + GetTimeW();
      break;
    case 3:
      start = GetTime();
      CKadelWrkUtil::GetTime(wrk, type, start);
      end = start + GetTimeW();
      break;
    default:
      return 0;
  }
  return CKadelWrkUtil::CreTempoRelCrv(wrk, blk, start, end, GetStartMag(), m_endMag, m_curve, m_devide);
}

int CKadelExpTempoRelCrv::ConvToWrk() {
  const BYTE type = GetType();
  if (type > 2) {
    Report(kEditStage1, et::kUndefinedProcNo, "ConvToWrk", ProcNo(type));
    return 1;
  }
  const char* where = "ConvToWrk => CreWrkTempoRelCrv";
  // Only these three forms write a curve. For any other event type CreWrkTempoRelCrv never reads
  // the percentages, so they are not checked.
  if (GetEvntType() >= 1 && GetEvntType() <= 3) {
    if (GetStartMag() == 0) return Zero(et::kTempoCurveInRange, "StartMag", where);
    if (m_endMag == 0) return Zero(et::kTempoCurveInRange, "EndMag", where);
  }
  const int rc = CreWrkTempoRelCrv(type);
  if (rc) Report(kEditStage1, et::kTempoCurveInRange, where, "");
  return rc;
}

// ---- held tempo at listed notes ----

void CKadelExpTempoHold::CopyFrom(const CKadelExpTempoHold& other) {
  CKadelExpTempo::CopyFrom(other);
  // CopyEvntList appends, so without this the old notes would stay in front of the copied ones.
  // Only pointers are copied: both expressions then refer to the same events, each through its own
  // list.
  ClearEvntList();
  CopyEvntList(other.GetWrkEvntListPtr());
  m_mag = other.m_mag;
  m_holdTime = other.m_holdTime;
}

int CKadelExpTempoHold::HoldParam(CStringList& params) const {
  params.AddTail(et::Num(GetType()));
  // On failure the type has already been added, so the caller is left with a partly filled list.
  if (int rc = EventsParam(params)) return rc;
  params.AddTail(et::Num(m_mag));
  params.AddTail(et::Num(static_cast<int32_t>(m_holdTime)));
  return 0;
}

int CKadelExpTempoFermata::CreWrkTempoFermata(int64_t from, int64_t to) {
  CKadelWrkBlk* blk = nullptr;
  CKadelWrk* wrk = nullptr;
  if (!Target(&blk, &wrk)) return 1;
  return CKadelWrkUtil::TempoRelAreaFix(wrk, blk, from, to, GetMag());
}

int CKadelExpTempoFermata::ConvToWrk() {
  CString detail, where = "ConvToWrk", extra;
  CKadelEvntList* list = GetWrkEvntListPtr();
  const BYTE type = GetType();
  // A note that failed keeps the whole expression failed: a later note's success does not
  // clear it, and the failure reported is the last one met.
  int result = 1;
  // `done` tells success from having had nothing to do. A missing or empty list, or one holding
  // only null entries, leaves it false and ends in a report and 1.
  bool failed = false, done = false;
  if (GetMag() == 0) return Zero(type == 1 ? et::kFermataByNote : et::kFermataByTime, "Mag");
  for (POSITION p = list ? list->GetHeadPosition() : nullptr; p;) {
    CKadelWrkEvnt* e = list->GetNext(p);
    // Null entries are skipped here and do not count as failures, unlike in
    // CKadelExpTargets::Walk, which stops at one.
    if (!e) continue;
    const int64_t t = e->GetTime();
    if (type > 1) {
      detail = et::kUnknownProcNo;
      extra = ProcNo(type);
      failed = true;
      continue;
    }
    // Type 0 holds for the fermata time, type 1 for the note's own gate time. For a note at 960
    // with gate time 480 and a fermata time of 240, type 0 covers 960 to 1200 and type 1 covers
    // 960 to 1440.
    const int rc = CreWrkTempoFermata(t, t + (type == 0 ? static_cast<int64_t>(GetFermataTime()) : e->GetGateTime()));
    done = true;
    if (rc) {
      detail = type == 0 ? et::kFermataByTime : et::kFermataByNote;
      where = "ConvToWrk => CreTempoFermata";
      extra.Empty();
      failed = true;
      result = rc;
    }
  }
  if (done && !failed) return 0;
  Report(kEditStage1, detail, where, extra);
  return result;
}

int CKadelExpTempoBreath::CreWrkTempoBreath(CKadelWrk* wrk, CKadelWrkBlk* blk, int64_t from, int64_t to) {
  if (!wrk || !blk) return 1;
  return CKadelWrkUtil::TempoRelAreaFix(wrk, blk, from, to, GetMag());
}

// Handles one listed note: checks the links and the type, works out the range after the note, then
// passes it to the overload that writes the tempo.
int CKadelExpTempoBreath::CreWrkTempoBreath(CKadelWrkEvnt* e) {
  const char* where = "ConvToWrk => CreTempoBreath";
  CKadelWrkBlk* blk = nullptr;
  CKadelWrk* wrk = nullptr;
  if (!e || !Target(&blk, &wrk)) {
    Report(kEditStage1, "", where, "");
    return 1;
  }
  const BYTE type = GetType();
  if (type > 2) {
    Report(kEditStage1, et::kUnknownProcNo, where, ProcNo(type));
    return 1;
  }
  // The breath starts where the note ends, so the note itself keeps its tempo. A note at 960 with
  // gate time 480 and a breath time of 120 gives the range 1440 to 1560.
  const int64_t from = e->GetTime() + e->GetGateTime();
  // For types 1 and 2 this is the input of the lookup below, which moves it in place from the
  // note's end to the next measure or beat.
  int64_t to = from;
  if (type == 0) {
    to = from + static_cast<int64_t>(GetBreathTime());
  } else if (CKadelWrkUtil::GetTime(wrk, type == 1 ? 3 : 4, to)) {
    Report(kEditStage1, type == 1 ? et::kNextMeasTimeFailed : et::kNextBeatTimeFailed, where, "");
    return 1;
  }
  // Tested after the type and the end time, so an unknown type or a failed lookup is reported in
  // preference to a zero percentage.
  if (GetMag() == 0) return Zero(type == 0 ? et::kBreathByTime : type == 1 ? et::kBreathToMeas : et::kBreathToBeat, "Mag", where);
  const int rc = CreWrkTempoBreath(wrk, blk, from, to);
  if (rc) Report(kEditStage1, type == 0 ? et::kBreathByTime : type == 1 ? et::kBreathToMeas : et::kBreathToBeat, where, "");
  return rc;
}

int CKadelExpTempoBreath::ConvToWrk() {
  CKadelEvntList* list = GetWrkEvntListPtr();
  // Unlike the fermata, a missing or empty list gives 1 without a report.
  if (!list || list->IsEmpty()) return 1;
  int result = 1;
  for (POSITION p = list->GetHeadPosition(); p;) {
    CKadelWrkEvnt* e = list->GetNext(p);
    if (!e) {
      result = 1;
      continue;
    }
    result = CreWrkTempoBreath(e);
    // The first note that fails ends the walk. Edits already written for earlier notes stay in the
    // work data.
    if (result) break;
  }
  return result;
}

// ---- parameter texts ----

int CKadelExpUtil::GetExpTempoAbsParam(CKadelExpTempoAbs* e, CStringList& params) {
  if (!e) return 1;
  params.AddTail(et::Num(e->GetType()));
  e->PointParam(params);
  params.AddTail(et::Num(e->GetTickPerBeat()));
  params.AddTail(et::Num(e->GetTempo()));
  return 0;
}

int CKadelExpUtil::GetExpTempoAbsRelParam(CKadelExpTempoAbsRel* e, CStringList& params) {
  if (!e) return 1;
  params.AddTail(et::Num(e->GetType()));
  e->PointParam(params);
  return 0;
}

int CKadelExpUtil::GetExpTempoRelFixParam(CKadelExpTempoRelFix* e, CStringList& params) {
  if (!e) return 1;
  params.AddTail(et::Num(e->GetType()));
  e->PointParam(params);
  params.AddTail(et::Num(e->GetMag()));
  return 0;
}

int CKadelExpUtil::GetExpTempoRelCrvParam(CKadelExpTempoRelCrv* e, CStringList& params) {
  if (!e) return 1;
  params.AddTail(et::Num(e->GetType()));
  // The form decides how the two middle texts read: two positions for 1, a position and a length
  // for 2, a time and a length for 3. Any other form adds neither, which shortens the list.
  const BYTE form = e->GetEvntType();
  if (form == 1 || form == 2) params.AddTail(et::Meas(e->Pos()));
  else if (form == 3) params.AddTail(Low32(e->GetTime()));
  if (form == 1) params.AddTail(et::Meas(e->End()));
  else if (form == 2 || form == 3) params.AddTail(Low32(e->GetTimeW()));
  params.AddTail(et::Num(e->GetStartMag()));
  params.AddTail(et::Num(e->GetEndMag()));
  // Whether plain char is signed depends on the compiler settings. The cast makes a curve of -10
  // print as "-10", never as "246".
  params.AddTail(et::Num(static_cast<signed char>(e->GetCurve())));
  params.AddTail(et::Num(e->GetDevide()));
  return 0;
}

// Fermata and breath share HoldParam, so a change to its order of texts affects both kinds.
int CKadelExpUtil::GetExpTempoFermataParam(CKadelExpTempoFermata* e, CStringList& params) {
  return e ? e->HoldParam(params) : 1;
}

int CKadelExpUtil::GetExpTempoBreathParam(CKadelExpTempoBreath* e, CStringList& params) {
  return e ? e->HoldParam(params) : 1;
}
