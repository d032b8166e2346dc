/*
 * Writes set-up events into the work data: pitch-bend range, parameter changes as system-exclusive
 * messages, and voice selection. The CKadelExpInit family places one event at a measure position
 * or an absolute time, which Where resolves together with the target block. The CKadelExpArray
 * family instead runs through its target notes with EachNote and places an event at an offset from
 * each, using NoteWhere. Both end in the same writers, WriteRpn, WriteSysEx and WriteVoice, which
 * return 0 on success. The CKadelExpUtil functions turn the same expressions back into ordered
 * parameter texts.
 */
#include "kadel/expr/KadelExpInit.h"

#include "kadel/expr/ExpTexts.h"
#include "kadel/expr/KadelExpTargets.h"
#include "kadel/expr/KadelExpUtil.h"
#include "kadel/shell/KadelUtil.h"
#include "kadel/work/KadelTexts.h"
#include "kadel/work/KadelWrkUtil.h"

namespace et = zep::kadel::exptext;

// The base named here must match the class declaration, or MFC's runtime type checks follow the
// wrong chain.
IMPLEMENT_DYNAMIC(CKadelExpArray, CKadelExpEvnt)
IMPLEMENT_DYNAMIC(CKadelExpInit, CKadelExpEvnt)
IMPLEMENT_DYNAMIC(CKadelExpInitPbRange3, CKadelExpArray)
IMPLEMENT_DYNAMIC(CKadelExpInitPrmChange3, CKadelExpArray)
IMPLEMENT_DYNAMIC(CKadelExpInitPrmChangeZv3, CKadelExpInitPrmChange3)
IMPLEMENT_DYNAMIC(CKadelExpInitPro3, CKadelExpArray)
IMPLEMENT_DYNAMIC(CKadelExpInitPbRange, CKadelExpInit)
IMPLEMENT_DYNAMIC(CKadelExpInitPbRange2, CKadelExpInitPbRange)
IMPLEMENT_DYNAMIC(CKadelExpInitPrm, CKadelExpInit)
IMPLEMENT_DYNAMIC(CKadelExpInitPrmChange, CKadelExpInitPrm)
IMPLEMENT_DYNAMIC(CKadelExpInitPrmChange2, CKadelExpInitPrmChange)
IMPLEMENT_DYNAMIC(CKadelExpInitPrmChangeZv, CKadelExpInitPrm)
IMPLEMENT_DYNAMIC(CKadelExpInitPrmChangeZv2, CKadelExpInitPrmChangeZv)
IMPLEMENT_DYNAMIC(CKadelExpInitPro, CKadelExpInit)
IMPLEMENT_DYNAMIC(CKadelExpInitPro2, CKadelExpInitPro)
IMPLEMENT_DYNAMIC(CKadelExpInitZvinit, CKadelExpInit)
IMPLEMENT_DYNAMIC(CKadelExpInitZvinit2, CKadelExpInitZvinit)

namespace {
// The six largest 64-bit values count as "no time": WriteMessage and CKadelExpInitPro::ConvToWrk
// then return 0 without writing an event.
constexpr int64_t kNoTimeFrom = 0x7FFFFFFFFFFFFFFA;
CKadelWrk* WrkOf(CKadelWrkBlk* blk) { return blk ? blk->GetWrk() : nullptr; }

// RPN 0/0: the pitch-bend sensitivity in semitones, 0 cents; registered as a condition.
int WriteRpn(CKadelWrk* wrk, CKadelWrkBlk* blk, int64_t time, BYTE range) {
  CKadelWrkEvnt* e = nullptr;
  if (int rc = CKadelWrkUtil::CreateWrkEvnt(wrk, blk, &e)) return rc;
  e->SetStatus(0x20);
  e->SetTime(time, 1);
  e->SetPost1(0);
  e->SetPost2(0);
  e->SetPost3(range);
  e->SetPost4(0);
  // Sorted in after its time is set, and registered as a condition after that, so both steps see
  // the final time.
  blk->Sort(e, 1);
  return blk->SetCondPos(e);
}

// Bank select and program in one voice event; registered as a condition.
int WriteVoice(CKadelWrk* wrk, CKadelWrkBlk* blk, int64_t time, BYTE msb, BYTE lsb, BYTE program) {
  // Stays null if creation fails; the error code goes straight to the caller and nothing is sorted
  // in.
  CKadelWrkEvnt* e = nullptr;
  if (int rc = CKadelWrkUtil::CreateWrkEvnt(wrk, blk, &e)) return rc;
  e->SetStatus(0x30);
  e->SetTime(time, 1);
  e->SetPost1(msb);
  e->SetPost2(lsb);
  e->SetPost3(program);
  blk->Sort(e, 1);
  return blk->SetCondPos(e);
}

// The block, work data and time (its own plus the offset, not below 0) of one target note.
int NoteWhere(CKadelWrkEvnt* e, LONG offset, CKadelWrkBlk** blk, CKadelWrk** wrk, int64_t* time) {
  *blk = e ? e->GetOwner() : nullptr;
  *wrk = WrkOf(*blk);
  // The time is left unset in this case, so callers must stop on a non-zero result.
  if (!*blk || !*wrk) return 1;
  // Adds in 32 bits with defined wrapping: a note at 960 with offset -240 gives 720, one at 100
  // gives -140 and so 0.
  const auto sum = static_cast<int32_t>(static_cast<uint32_t>(static_cast<int32_t>(e->GetTime())) +
                                        static_cast<uint32_t>(offset));
  *time = sum < 0 ? 0 : sum;
  return 0;
}
}  // namespace

// Event type 1 means a measure position. Without pos it stays at measure 1, beat 1, tick 0.
CKadelExpInit::CKadelExpInit(CKadelExpBlk* owner, unsigned long evntNo, const CKadelMeas* pos)
    : CKadelExpEvnt(owner, evntNo), m_pos(std::make_unique<CKadelMeas>(1, 1, 0)) {
  if (pos) *m_pos = *pos;
  SetEvntType(1);
}

// Event type 2 means an absolute time. m_pos stays null, which is why the methods below test it.
CKadelExpInit::CKadelExpInit(CKadelExpBlk* owner, unsigned long evntNo, int64_t time)
    : CKadelExpEvnt(owner, evntNo), m_time(time) {
  SetEvntType(2);
}

void CKadelExpInit::CopyFrom(const CKadelExpInit& other) {
  CKadelExpEvnt::CopyFrom(other);
  // The position is copied by value, so the two objects never share one CKadelMeas. If either side
  // has none, the target keeps what it had.
  if (m_pos && other.m_pos) *m_pos = *other.m_pos;
  m_time = other.m_time;
}

void CKadelExpInit::GetMeas(DWORD* m, DWORD* b, DWORD* t) const {
  // For a time-based event the outputs are left untouched, so callers should initialise them.
  if (m_pos) m_pos->Get(m, b, t);
}

void CKadelExpInit::SetMeas(DWORD m, DWORD b, DWORD t) {
  if (m_pos) m_pos->Set(m, b, t);
}

// Resolves a measure through the work data of the owner's block, whereas Where uses that of the
// target block. Gives 0 when there is no work data or position.
int64_t CKadelExpInit::GetTime() const {
  if (GetEvntType() == 2) return m_time;
  if (GetEvntType() != 1 || !m_pos) return 0;
  CKadelWrk* wrk = GetOwnerBlk() ? WrkOf(GetOwnerBlk()->GetWrkBlkPtr()) : nullptr;
  int64_t t = 0;
  if (wrk) wrk->GetEvntTime(m_pos->GetMeas(), m_pos->GetBeat(), m_pos->GetTick(), &t);
  return t;
}

CKadelWrkBlk* CKadelExpInit::GetMidWrkTrkBlkPtr(DWORD trkNo, DWORD blkNo) const {
  CKadelWrk* wrk = WrkOf(GetMidWrkBlkPtr(0));
  CKadelWrkTrk* trk = wrk ? wrk->GetTrk(trkNo) : nullptr;
  return trk ? trk->GetBlk(blkNo) : nullptr;
}

// Returns 1 when the block was found and 0 when not, the reverse of the error codes used elsewhere
// here. *out is written only on success.
int CKadelExpInit::GetMidWrkTrkBlk(DWORD trkNo, DWORD blkNo, CKadelWrkBlk** out) const {
  CKadelWrkBlk* blk = out ? GetMidWrkTrkBlkPtr(trkNo, blkNo) : nullptr;
  if (!blk) return 0;
  *out = blk;
  return 1;
}

// Empty for other event types, which AddPosition takes as "add no parameter". Times are cut to 32
// bits for the text.
CString CKadelExpInit::PositionText() const {
  if (GetEvntType() == 1 && m_pos) return et::Meas(*m_pos);
  if (GetEvntType() == 2) return et::Num(static_cast<int32_t>(m_time));
  return CString();
}

// Finds block, work data and time for a single event; 1 when one of them is missing. measByToolkit
// selects the way a measure is converted: the CKadelWrkUtil call can report an error, the direct
// one is taken as successful.
int CKadelExpInit::Where(CKadelWrkBlk** blk, CKadelWrk** wrk, int64_t* time, bool measByToolkit) const {
  *blk = TargetBlk();
  *wrk = WrkOf(*blk);
  if (!*blk || !*wrk) return 1;
  // Only a measure position needs converting; other event types use m_time as it is.
  if (GetEvntType() != 1) {
    *time = m_time;
    return 0;
  }
  if (!m_pos) return 1;
  if (measByToolkit) return CKadelWrkUtil::GetTime(*wrk, 0, m_pos.get(), time);
  (*wrk)->GetEvntTime(m_pos->GetMeas(), m_pos->GetBeat(), m_pos->GetTick(), time);
  return 0;
}

// ---- pitch-bend range ----

void CKadelExpInitPbRange::CopyFrom(const CKadelExpInitPbRange& other) {
  CKadelExpInit::CopyFrom(other);
  m_type = other.m_type;
  m_range = other.m_range;
}

void CKadelExpInitPbRange2::CopyFrom(const CKadelExpInitPbRange2& other) {
  CKadelExpInitPbRange::CopyFrom(other);
  m_address = other.m_address;
}

// Checks both values before writing, so a refused range or type leaves the work data untouched. A
// range of 12 still passes, 13 does not. The failure text depends on the type, so the user can
// tell the two placements apart.
int CKadelExpInitPbRange::ConvToWrk() {
  const char* stage = zep::kadel::text::kEditStage1;
  if (m_range > 12) {
    Report(stage, et::kRangeAbove12, "ConvToWrk", CString(et::kRangeIs) + et::Num(m_range));
    return 1;
  }
  if (m_type > 1) {
    Report(stage, et::kUnknownProcNo, "ConvToWrk", CString(et::kProcNoIs) + et::Num(m_type));
    return 1;
  }
  const int rc = m_type == 0 ? CreWrkPbRangeType0() : CreWrkPbRangeType1();
  if (rc) Report(stage, m_type == 0 ? et::kRangeAtTimeFailed : et::kRangeAtNoteFailed, "ConvToWrk", "");
  return rc;
}

// Writes the range at the resolved time or, with nearest, just ahead of the note found from there.
// Having no such note is an error, not a silent skip.
int CKadelExpInitPbRange::Write(bool nearest) {
  if (!GetOwnerBlk()) return 1;
  CKadelWrkBlk* blk = nullptr;
  CKadelWrk* wrk = nullptr;
  int64_t time = 0;
  if (int rc = Where(&blk, &wrk, &time, true)) return rc;
  if (nearest) {
    int found = 0;
    if (int rc = CKadelWrkUtil::GetNearNoteTime2(blk, 0, &time, &found)) return rc;
    if (!found) return 1;
    // The range has to be in force before the note sounds: a note at 480 gives 475. Below 5 the
    // time is kept, since it would turn negative.
    if (time >= 5) time -= 5;
  }
  return WriteRpn(wrk, blk, time, m_range);
}

// ---- parameter changes and System On ----

namespace {
// Writes a system-exclusive event built into `data` (freed here) at the time; before the
// events of that time when `before`.
int WriteSysEx(CKadelWrk* wrk, CKadelWrkBlk* blk, int64_t time, BYTE* data, int length, bool before) {
  // Owns data from the call on: every way out frees it, so callers must neither free nor reuse it.
  CKadelWrkEvnt* e = nullptr;
  if (int rc = CKadelWrkUtil::CreateWrkEvnt(wrk, blk, &e)) {
    delete[] data;
    return rc;
  }
  // An empty message is an error. The event has not been sorted into the block yet, so it is
  // deleted here; delete[] on a null pointer does nothing.
  if (!data || length <= 0) {
    delete[] data;
    delete e;
    return 1;
  }
  e->SetStatus(0xF0);
  e->SetTime(time, 1);
  e->SetGateTime(0);
  e->SetMeta(0, data, static_cast<DWORD>(length));
  delete[] data;
  // The position among events of the same time decides the sending order, so a reset has to go
  // before the settings it would otherwise wipe out.
  if (before) blk->SortBefore(e, 1);
  else blk->Sort(e, 1);
  return 0;
}

CString Missing(bool addressed, CKadelWrkBlk* blk) {
  // The line break and blanks put the value that WriteMessage appends on an indented line of its
  // own.
  return addressed && !blk ? CString(et::kNoTargetBlk) + "\r\n          " : CString();
}
}  // namespace

void CKadelExpInitPrm::CopyFrom(const CKadelExpInitPrm& other) {
  CKadelExpInit::CopyFrom(other);
  m_model = other.m_model;
  m_adrs = other.m_adrs;
  m_data = other.m_data;
}

void CKadelExpInitPrmChange2::CopyFrom(const CKadelExpInitPrmChange2& other) {
  CKadelExpInitPrm::CopyFrom(other);
  m_address = other.m_address;
}

void CKadelExpInitPrmChangeZv2::CopyFrom(const CKadelExpInitPrmChangeZv2& other) {
  CKadelExpInitPrm::CopyFrom(other);
  m_address = other.m_address;
}

template <class Build>
int CKadelExpInit::WriteMessage(Build build, bool before, const CString& value) {
  // Shared path of the single-event messages: resolve the place, build the bytes, write them,
  // report a failure. As a template defined in this source file, it can be instantiated only from
  // here. Without an owner block it returns 1 and reports nothing.
  if (!GetOwnerBlk()) return 1;
  CKadelWrkBlk* blk = nullptr;
  CKadelWrk* wrk = nullptr;
  int64_t time = 0;
  int rc = Where(&blk, &wrk, &time, false);
  // Tested before build runs, so no buffer has been allocated when this returns.
  if (!rc && time >= kNoTimeFrom) return 0;
  if (!rc) {
    BYTE* data = nullptr;
    BYTE status = 0xF0;
    // build allocates the buffer and WriteSysEx frees it. It is called only once the place is
    // known, so a failed Where leaves nothing to free.
    const int length = build(&data, &status);
    rc = WriteSysEx(wrk, blk, time, data, length, before);
  }
  if (rc)
    Report(zep::kadel::text::kEditStage1, et::kBadEditInfo, "ConvToWrk", Missing(Addressed(), TargetBlk()) + value);
  // Callers see plain 0 or 1, whatever code the failing step returned.
  return rc ? 1 : 0;
}

int CKadelExpInitPrm::ConvToWrk() {
  // The three texts are also joined as the value shown in the report, so a mistyped address or
  // data can be recognised.
  return WriteMessage(
      [this](BYTE** data, BYTE* status) { return CKadelUtil::SetSysExParam(data, status, m_model, m_adrs, m_data); },
      false, m_model + " " + m_adrs + " " + m_data);
}

int CKadelExpInitZvinit::ConvToWrk() {
  // Passes before = true, so the message goes ahead of events already at that time; parameter
  // changes use false. There is no value to show in a report.
  return WriteMessage([](BYTE** data, BYTE* status) { return CKadelUtil::SetSysExParam(data, status, 0, 0, 0x7E, 0); },
                      true, CString());
}

void CKadelExpInitZvinit2::CopyFrom(const CKadelExpInitZvinit2& other) {
  CKadelExpInit::CopyFrom(other);
  m_address = other.m_address;
}

// ---- voice ----

void CKadelExpInitPro::CopyFrom(const CKadelExpInitPro& other) {
  CKadelExpInit::CopyFrom(other);
  m_msb = other.m_msb;
  m_lsb = other.m_lsb;
  m_program = other.m_program;
}

void CKadelExpInitPro2::CopyFrom(const CKadelExpInitPro2& other) {
  CKadelExpInitPro::CopyFrom(other);
  m_address = other.m_address;
}

int CKadelExpInitPro::ConvToWrk() {
  if (!GetOwnerBlk()) return 1;
  CKadelWrkBlk* blk = nullptr;
  CKadelWrk* wrk = nullptr;
  int64_t time = 0;
  // The missing target block is named only for addressed expressions; otherwise the report carries
  // no detail.
  if (Where(&blk, &wrk, &time, false)) {
    Report(zep::kadel::text::kEditStage1, et::kBadEditInfo, "ConvToWrk",
           Addressed() && !TargetBlk() ? CString(et::kNoTargetBlk) : CString());
    return 1;
  }
  if (time >= kNoTimeFrom) return 0;
  return WriteVoice(wrk, blk, time, m_msb, m_lsb, m_program);
}

// ---- parameter texts ----

namespace {
CString Quoted(const CString& s) {
  // Works on a copy, so the expression's own string keeps its unquoted form.
  CExString q(s);
  CKadelUtil::AddDQ(q);
  return q;
}
void AddPosition(const CKadelExpInit* e, CStringList& params) {
  const CString pos = e->PositionText();
  // An empty text would still take up a place in the list and move the parameters after it.
  if (!pos.IsEmpty()) params.AddTail(pos);
}
template <class T>
void AddAddress(const T* e, CStringList& params) {
  params.AddTail(et::Num(e->GetTrkNo()));
  params.AddTail(et::Num(e->GetBlkNo()));
}
}  // namespace

// Order: type, position, range. The numbered variants put track and block ahead of the position; a
// null expression gives 1 and leaves the list as it was.
int CKadelExpUtil::GetExpInitPbRangeParam(CKadelExpInitPbRange* e, CStringList& params) {
  if (!e) return 1;
  params.AddTail(et::Num(e->GetType()));
  AddPosition(e, params);
  params.AddTail(et::Num(e->GetRange()));
  return 0;
}

int CKadelExpUtil::GetExpInitPbRange2Param(CKadelExpInitPbRange2* e, CStringList& params) {
  if (!e) return 1;
  params.AddTail(et::Num(e->GetType()));
  // The address follows the type here, whereas the other addressed forms begin with it.
  AddAddress(e, params);
  AddPosition(e, params);
  params.AddTail(et::Num(e->GetRange()));
  return 0;
}

int CKadelExpUtil::GetExpInitPrmChangeParam(CKadelExpInitPrmChange* e, CStringList& params) {
  if (!e) return 1;
  AddPosition(e, params);
  // The braced list holds copies of the strings and lives until the loop ends, so the reference s
  // stays valid.
  for (const CString& s : {e->GetModelID(), e->GetPrmAdrs(), e->GetPrmData()}) params.AddTail(Quoted(s));
  return 0;
}

int CKadelExpUtil::GetExpInitPrmChange2Param(CKadelExpInitPrmChange2* e, CStringList& params) {
  if (!e) return 1;
  AddAddress(e, params);
  AddPosition(e, params);
  for (const CString& s : {e->GetModelID(), e->GetPrmAdrs(), e->GetPrmData()}) params.AddTail(Quoted(s));
  return 0;
}

int CKadelExpUtil::GetExpInitPrmChangeZvParam(CKadelExpInitPrmChangeZv* e, CStringList& params) {
  if (!e) return 1;
  AddPosition(e, params);
  // This form leaves out the model ID, so its list is one entry shorter than that of
  // CKadelExpInitPrmChange.
  for (const CString& s : {e->GetPrmAdrs(), e->GetPrmData()}) params.AddTail(Quoted(s));
  return 0;
}

int CKadelExpUtil::GetExpInitPrmChangeZv2Param(CKadelExpInitPrmChangeZv2* e, CStringList& params) {
  if (!e) return 1;
  AddAddress(e, params);
  AddPosition(e, params);
  for (const CString& s : {e->GetPrmAdrs(), e->GetPrmData()}) params.AddTail(Quoted(s));
  return 0;
}

int CKadelExpUtil::GetExpInitProParam(CKadelExpInitPro* e, CStringList& params) {
  if (!e) return 1;
  AddPosition(e, params);
  // The casts give the three values one common type, which a braced list in a range-for needs, and
  // make them print as numbers.
  for (long v : {static_cast<long>(e->GetBsMsb()), static_cast<long>(e->GetBsLsb()), static_cast<long>(e->GetProgNo())})
    params.AddTail(et::Num(v));
  return 0;
}

int CKadelExpUtil::GetExpInitPro2Param(CKadelExpInitPro2* e, CStringList& params) {
  if (!e) return 1;
  AddAddress(e, params);
  AddPosition(e, params);
  for (long v : {static_cast<long>(e->GetBsMsb()), static_cast<long>(e->GetBsLsb()), static_cast<long>(e->GetProgNo())})
    params.AddTail(et::Num(v));
  return 0;
}

int CKadelExpUtil::GetExpInitZvinitParam(CKadelExpInitZvinit* e, CStringList& params) {
  if (!e) return 1;
  // The position is the sole parameter, as the message itself is fixed.
  AddPosition(e, params);
  return 0;
}

int CKadelExpUtil::GetExpInitZvinit2Param(CKadelExpInitZvinit2* e, CStringList& params) {
  if (!e) return 1;
  AddAddress(e, params);
  AddPosition(e, params);
  return 0;
}

// ---- per-note forms ----

namespace {
// Runs `write` for every target note; 1 (reported with `value`) when none was written or one failed.
template <class Write>
int EachNote(CKadelExpArray* e, const CString& value, Write write) {
  // Starts as failure, so a missing list, an empty one or one with only null entries returns 1 and
  // is reported.
  int result = 1;
  CKadelEvntList* list = e->GetWrkEvntListPtr();
  if (list)
    for (POSITION p = list->GetHeadPosition(); p;) {
      CKadelWrkEvnt* n = list->GetNext(p);
      if (!n) continue;
      result = write(n);
      // Stops at the first failure. Events written for earlier notes stay in the work data.
      if (result) break;
    }
  if (result) e->Report(zep::kadel::text::kEditStage1, et::kBadEditInfo, "ConvToWrk", value);
  return result;
}
}  // namespace

void CKadelExpInitPbRange3::CopyFrom(const CKadelExpInitPbRange3& other) {
  CKadelExpArray::CopyFrom(other);
  m_offset = other.m_offset;
  m_range = other.m_range;
}

int CKadelExpInitPbRange3::CreInitPbRange(CKadelWrkEvnt* e) {
  CKadelWrkBlk* blk = nullptr;
  CKadelWrk* wrk = nullptr;
  int64_t time = 0;
  // A note without block or work data fails here, which makes EachNote stop and report.
  if (NoteWhere(e, m_offset, &blk, &wrk, &time)) return 1;
  return WriteRpn(wrk, blk, time, m_range);
}

int CKadelExpInitPbRange3::ConvToWrk() {
  return EachNote(this, CString(), [this](CKadelWrkEvnt* e) { return CreInitPbRange(e); });
}

void CKadelExpInitPrmChange3::CopyFrom(const CKadelExpInitPrmChange3& other) {
  CKadelExpArray::CopyFrom(other);
  m_offset = other.m_offset;
  m_model = other.m_model;
  m_adrs = other.m_adrs;
  m_data = other.m_data;
}

int CKadelExpInitPrmChange3::CreInitPrmChange(CKadelWrkEvnt* e) {
  CKadelWrkBlk* blk = nullptr;
  CKadelWrk* wrk = nullptr;
  int64_t time = 0;
  if (NoteWhere(e, m_offset, &blk, &wrk, &time)) return 1;
  // Built anew for each note, because WriteSysEx frees the buffer it is given.
  BYTE* data = nullptr;
  BYTE status = 0xF0;
  const int length = CKadelUtil::SetSysExParam(&data, &status, m_model, m_adrs, m_data);
  return WriteSysEx(wrk, blk, time, data, length, false);
}

CString CKadelExpInitPrmChange3::FailValue() const {
  return CString(et::kDataIs) + m_model + " " + m_adrs + " " + m_data;
}

int CKadelExpInitPrmChange3::ConvToWrk() {
  // FailValue is evaluated before the first note is handled, but its text is used only if EachNote
  // reports.
  return EachNote(this, FailValue(), [this](CKadelWrkEvnt* e) { return CreInitPrmChange(e); });
}

CString CKadelExpInitPrmChangeZv3::FailValue() const {
  // Shows address and data without the model ID, matching the parameters listed for this form.
  return CString(et::kDataIs) + GetPrmAdrs() + " " + GetPrmData();
}

void CKadelExpInitPro3::CopyFrom(const CKadelExpInitPro3& other) {
  CKadelExpArray::CopyFrom(other);
  m_offset = other.m_offset;
  m_msb = other.m_msb;
  m_lsb = other.m_lsb;
  m_program = other.m_program;
}

int CKadelExpInitPro3::CreInitPro(CKadelWrkEvnt* e) {
  CKadelWrkBlk* blk = nullptr;
  CKadelWrk* wrk = nullptr;
  int64_t time = 0;
  if (NoteWhere(e, m_offset, &blk, &wrk, &time)) return 1;
  // Bank and program go into one event at the shifted note time, so a negative offset selects the
  // voice ahead of the note.
  return WriteVoice(wrk, blk, time, m_msb, m_lsb, m_program);
}

int CKadelExpInitPro3::ConvToWrk() {
  return EachNote(this, CString(), [this](CKadelWrkEvnt* e) { return CreInitPro(e); });
}

int CKadelExpUtil::GetExpInitPbRange3Param(CKadelExpInitPbRange3* e, CStringList& params) {
  if (!e) return 1;
  // The target notes come first in the per-note forms; if they can't be listed, the code is
  // returned and no further parameter is added.
  if (int rc = e->EventsParam(params)) return rc;
  params.AddTail(et::Num(e->GetTime()));
  params.AddTail(et::Num(e->GetRange()));
  return 0;
}

int CKadelExpUtil::GetExpInitPrmChange3Param(CKadelExpInitPrmChange3* e, CStringList& params) {
  if (!e) return 1;
  if (int rc = e->EventsParam(params)) return rc;
  params.AddTail(et::Num(e->GetTime()));
  for (const CString& s : {e->GetModelID(), e->GetPrmAdrs(), e->GetPrmData()}) params.AddTail(Quoted(s));
  return 0;
}

int CKadelExpUtil::GetExpInitPrmChangeZv3Param(CKadelExpInitPrmChangeZv3* e, CStringList& params) {
  if (!e) return 1;
  if (int rc = e->EventsParam(params)) return rc;
  params.AddTail(et::Num(e->GetTime()));
  for (const CString& s : {e->GetPrmAdrs(), e->GetPrmData()}) params.AddTail(Quoted(s));
  return 0;
}

int CKadelExpUtil::GetExpInitPro3Param(CKadelExpInitPro3* e, CStringList& params) {
  if (!e) return 1;
  if (int rc = e->EventsParam(params)) return rc;
  // The time stands where single-event forms have their position, directly before the voice
  // numbers.
  params.AddTail(et::Num(e->GetTime()));
  for (long v : {static_cast<long>(e->GetBsMsb()), static_cast<long>(e->GetBsLsb()), static_cast<long>(e->GetProgNo())})
    params.AddTail(et::Num(v));
  return 0;
}
