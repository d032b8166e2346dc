/*
 * Applies timing expressions to the work events they target. ConvToWrk is the way in for the
 * concrete kinds: the shift moves its events directly, while swing and waltz pick a base time and
 * pass Regroup a mapping lambda, so both share one walk over the notes. Events are changed in
 * place. The CKadelExpUtil functions at the end write the same settings out as text.
 */
#include "kadel/expr/KadelExpTime.h"

#include "kadel/expr/ExpTexts.h"
#include "kadel/expr/KadelExpUtil.h"
#include "kadel/work/KadelTexts.h"
#include "kadel/work/KadelWrkUtil.h"

namespace et = zep::kadel::exptext;

IMPLEMENT_DYNAMIC(CKadelExpTime, CKadelExpEvnt)
IMPLEMENT_DYNAMIC(CKadelExpTimeSft, CKadelExpTime)
IMPLEMENT_DYNAMIC(CKadelExpTimeSwing, CKadelExpTime)
IMPLEMENT_DYNAMIC(CKadelExpTimeWaltz, CKadelExpTime)

void CKadelExpTime::CopyFrom(const CKadelExpTime& other) {
  CKadelExpEvnt::CopyFrom(other);
  ClearEvntList();
  CopyEvntList(other.GetWrkEvntListPtr());
}

// The template body sits in this source file, so only code here can instantiate it. Both callers
// return early on a null or empty list. A non-zero code stops the walk, and notes handled before
// it keep their new times.
template <class Map>
int CKadelExpTime::Regroup(int64_t base, DWORD groupTime, bool onToo, bool offToo, Map map) {
  CKadelEvntList* list = m_targets.Get();
  for (POSITION p = list->GetHeadPosition(); p;) {
    CKadelWrkEvnt* e = list->GetNext(p);
    if (!e) continue;
    const int64_t on = e->GetTime(), off = on + e->GetGateTime();
    int64_t onGroup = 0, offGroup = 0;
    // On and off are grouped separately because a note can cross a border. With base 0 and groups
    // of 480, a note from 400 to 500 has its on mapped within 0 to 480 and its off within 480 to
    // 960.
    if (int rc = CKadelWrkUtil::GetMathGroupTime(base, groupTime, on, &onGroup)) return rc;
    if (int rc = CKadelWrkUtil::GetMathGroupTime(base, groupTime, off, &offGroup)) return rc;
    int64_t newOn = on, newOff = off;
    if (onToo) {
      const int64_t start = static_cast<uint32_t>(onGroup);
      if (int rc = map(start, start + groupTime, on, &newOn)) return rc;
    }
    if (offToo) {
      const int64_t start = static_cast<uint32_t>(offGroup);
      if (int rc = map(start, start + groupTime, off, &newOff)) return rc;
    }
    if (int rc = CKadelWrkUtil::ResetNoteOnOff(e, newOn, newOff)) return rc;
  }
  return 0;
}

void CKadelExpTimeSft::CopyFrom(const CKadelExpTimeSft& other) {
  CKadelExpTime::CopyFrom(other);
  m_time = other.m_time;
}

int CKadelExpTimeSft::ConvToWrk() {
  const int rc = Targets().Walk([this](CKadelWrkEvnt* e) {
    int64_t t = e->GetTime() + m_time;
    // No event may go before time 0: one at 100 with m_time -240 comes to -140 and is set to 0.
    if (t < 0) t = 0;
    e->SetTime(t, 1);
    // Move comes after SetTime, so the block deals with an event that already carries its new
    // time.
    if (CKadelWrkBlk* blk = e->GetOwner()) blk->Move(e);
    return 0;
  });
  if (rc) Report(zep::kadel::text::kEditStage1, et::kOperationFailed, "ConvToWrk", "");
  return rc ? 1 : 0;
}

void CKadelExpTimeSwing::CopyFrom(const CKadelExpTimeSwing& other) {
  CKadelExpTime::CopyFrom(other);
  m_type = other.m_type;
  m_groupTime = other.m_groupTime;
  m_devNum = other.m_devNum;
  m_point = other.m_point;
  m_pointTime = other.m_pointTime;
}

int CKadelExpTimeSwing::ConvToWrk() {
  // Flag 1 asks for an aligned base, while 2 and 4 switch off the on and the off side. Type 0
  // moves both sides, counting from the first note; type 3 is aligned and moves only note-offs.
  return CreWrkSwingType01(m_type & 1, (m_type & 2) ? 0 : 1, (m_type & 4) ? 0 : 1);
}

int CKadelExpTimeSwing::CreWrkSwingType01(BYTE aligned, BYTE onSwing, BYTE offSwing) {
  CKadelEvntList* list = GetWrkEvntListPtr();
  if (!GetOwnerBlk() || !list || list->IsEmpty()) return 1;
  // A group of no length would divide by zero and never reach a time.
  if (m_groupTime == 0) {
    Report(zep::kadel::text::kEditStage1, et::kOperationFailed, "CreWrkSwingType01", "");
    return 1;
  }
  int64_t base = list->GetHead() ? list->GetHead()->GetTime() : 0;
  // Integer division rounds the base down to a multiple of the group length: 1000 with groups of
  // 480 gives 2, so 960.
  if (aligned) base = base / static_cast<int64_t>(m_groupTime) * static_cast<int64_t>(m_groupTime);
  return Regroup(base, m_groupTime, onSwing != 0, offSwing != 0, [this](int64_t s, int64_t e, int64_t t, int64_t* out) {
    return CKadelWrkUtil::GetMathCopyFig(s, e, t, m_devNum, m_point, m_pointTime, out);
  });
}

void CKadelExpTimeWaltz::CopyFrom(const CKadelExpTimeWaltz& other) {
  CKadelExpTime::CopyFrom(other);
  m_type = other.m_type;
  m_groupTime = other.m_groupTime;
  m_devNum = other.m_devNum;
  m_point1 = other.m_point1;
  m_point1Time = other.m_point1Time;
  m_point2 = other.m_point2;
  m_point2Time = other.m_point2Time;
}

int CKadelExpTimeWaltz::ConvToWrk() { return CreWrkWaltzType01(m_type & 1); }

int CKadelExpTimeWaltz::CreWrkWaltzType01(BYTE aligned) {
  CKadelEvntList* list = GetWrkEvntListPtr();
  if (!GetOwnerBlk() || !list || list->IsEmpty()) return 1;
  if (m_groupTime == 0) {
    Report(zep::kadel::text::kEditStage1, et::kOperationFailed, "CreWrkWaltzType01", "");
    return 1;
  }
  CKadelWrkEvnt* first = list->GetHead();
  int64_t base = first ? first->GetTime() : 0;
  if (aligned) {
    CKadelWrk* wrk = first && first->GetOwner() ? first->GetOwner()->GetWrk() : nullptr;
    // The aligned base is asked of the work here, not rounded to a multiple of m_groupTime as in
    // swing. A non-zero code returns before any note is changed.
    if (int rc = CKadelWrkUtil::GetTime(wrk, 2, base)) return rc;
  }
  return Regroup(base, m_groupTime, true, true, [this](int64_t s, int64_t e, int64_t t, int64_t* out) {
    return CKadelWrkUtil::GetMathCopyFig2(s, e, t, m_devNum, m_point1, m_point1Time, m_point2, m_point2Time, out);
  });
}

int CKadelExpUtil::GetExpTimeSftParam(CKadelExpTimeSft* e, CStringList& params) {
  if (!e) return 1;
  if (int rc = e->EventsParam(params)) return rc;
  params.AddTail(et::Num(e->GetTime()));
  return 0;
}

int CKadelExpUtil::GetExpTimeSwingParam(CKadelExpTimeSwing* e, CStringList& params) {
  if (!e) return 1;
  if (int rc = e->EventsParam(params)) return rc;
  // The casts give the list a single element type, as mixed BYTE and DWORD values would not
  // deduce. The order must follow the constructor and the five V letters of the signature EVVVVV.
  for (long v : {static_cast<long>(e->GetType()), static_cast<long>(e->GetGroupTime()),
                 static_cast<long>(e->GetDevNum()), static_cast<long>(e->GetPoint()),
                 static_cast<long>(e->GetPointTime())})
    params.AddTail(et::Num(v));
  return 0;
}

int CKadelExpUtil::GetExpTimeWaltzParam(CKadelExpTimeWaltz* e, CStringList& params) {
  if (!e) return 1;
  if (int rc = e->EventsParam(params)) return rc;
  for (long v : {static_cast<long>(e->GetType()), static_cast<long>(e->GetGroupTime()),
                 static_cast<long>(e->GetDevNum()), static_cast<long>(e->GetPoint1()),
                 static_cast<long>(e->GetPoint1Time()), static_cast<long>(e->GetPoint2()),
                 static_cast<long>(e->GetPoint2Time())})
    params.AddTail(et::Num(v));
  return 0;
}
