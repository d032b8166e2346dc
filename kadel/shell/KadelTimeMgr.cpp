/*
 * Splits the main work data into time ranges, lets each range be worked on alone and brings the
 * results back. Dividing gives a range its own copy of the events inside its time, plus an
 * expression tree with the same track and block numbers but no texts. The way back relies on
 * numbers: event numbers lead rule results to the main events, track and block numbers lead texts
 * to the main expressions. A range therefore has to be divided before merging it can bring
 * anything back. The manager owns the ranges but only borrows the main work, expression and rule
 * objects.
 */
#include "kadel/shell/KadelTimeMgr.h"

#include <cstdio>

#include "kadel/work/KadelTexts.h"

namespace text = zep::kadel::text;

IMPLEMENT_DYNAMIC(CKadelTimeInfo, CObject)
IMPLEMENT_DYNAMIC(CKadelTimeData, CObject)
IMPLEMENT_DYNAMIC(CKadelTimeMgr, CObject)

namespace {

constexpr DWORD kConductorCh = 0xFFFFFFFE;
constexpr DWORD kConductorPort = 0xFFFFFFFF;

// A copy of an event under its own number, appended to the block and registered.
void CopyInto(CKadelWrkBlk* blk, const CKadelWrkEvnt* src) {
  // The copy keeps the source's event number because MergeWrk later finds the main event by that
  // number alone.
  auto* e = new CKadelWrkEvnt(blk, src->GetEvntNo());
  *e = *src;
  e->SetTime(src->GetTime(), 0);
  blk->AddTail(e, 1);
}

// "measure/beat/tick", right-aligned in 11 characters.
CString Position(CKadelWrk* wrk, int64_t time) {
  // Measure 12, beat 3, tick 45 gives "12/03/045", which is 9 characters, so two spaces are put in
  // front.
  DWORD m = 0, b = 0, t = 0;
  wrk->GetEvntMeas(time, &m, &b, &t);
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "%d/%02d/%03d", static_cast<int>(m), static_cast<int>(b), static_cast<int>(t));
  char padded[80];
  std::snprintf(padded, sizeof padded, "%11s", buffer);
  return CString(padded);
}

}  // namespace

// ---- one range ----

CKadelTimeInfo::CKadelTimeInfo(CKadelTimeMgr* manager)
    : m_manager(manager),
      m_wrk(new CKadelWrk),
      m_exp(new CKadelExp),
      m_rul(new CKadelRul(m_wrk, nullptr, nullptr, nullptr, nullptr)),
      m_wrkText(new CStringList(10)),
      m_expText(new CStringList(10)),
      m_rulText(new CStringList(10)) {
  // Settings are taken over from the manager's rule object once, here. A rule object given to the
  // manager later does not reach ranges that already exist.
  CKadelRul* parent = manager ? manager->Rul() : nullptr;
  if (!parent) return;
  m_rul->SetRul(parent);
  if (parent->EventList()) m_rul->SetCEditor(parent->EventList());
  if (parent->TimeInfo()) m_rul->SetTimeInfo(parent->TimeInfo(), parent->ClientInfo());
  if (parent->ClientServices()) m_rul->SetClientServices(parent->ClientServices());
}

// The range owns all six objects. The rule object was built over m_wrk, and the expression blocks
// may point to its blocks, so the work data is deleted after both.
CKadelTimeInfo::~CKadelTimeInfo() {
  delete m_rul;
  delete m_exp;
  delete m_wrk;
  delete m_wrkText;
  delete m_expText;
  delete m_rulText;
}

void CKadelTimeInfo::ClearStrList(CStringList* list) {
  if (list) list->RemoveAll();
}

// Appends without emptying the target, which lets several ranges collect their texts in one list.
// Empty lines are dropped.
void CKadelTimeInfo::CopyStrList(const CStringList* src, CStringList* dst) {
  if (!src || !dst) return;
  for (POSITION p = src->GetHeadPosition(); p;) {
    const CString& line = src->GetNext(p);
    if (!line.IsEmpty()) dst->AddTail(line);
  }
}

// The start and end times survive, while the rule type and file name are reset through ClearRul.
void CKadelTimeInfo::Clear() {
  if (m_wrk) m_wrk->Clear();
  ClearStrList(m_wrkText);
  ClearExp();
  ClearRul();
}

void CKadelTimeInfo::ClearExp() {
  if (m_exp) m_exp->Clear();
  ClearStrList(m_expText);
}

// Besides the rule object this resets type, file name and create flag, so a caller that wants to
// set them has to do it afterwards, as CKadelTimeMgr::Set does.
void CKadelTimeInfo::ClearRul() {
  if (m_rul) m_rul->Clear();
  ClearStrList(m_rulText);
  m_type = 0;
  m_file = "";
  m_create = 0;
}

CString CKadelTimeInfo::GetString() {
  if (!m_wrk) return CString();
  CString time;
  // The positions are computed from the range's own work data, whose measure block is set while
  // dividing. With start at or after end the time part stays empty, and the line begins with the
  // two separating spaces.
  if (m_start < m_end) time = Position(m_wrk, m_start) + text::kRangeJoin + Position(m_wrk, m_end);
  const char* type = m_type == 0 ? text::kRuleTypeGeneral : m_type == 1 ? text::kRuleTypeGuitar : "";
  return time + "  " + type + "  " + text::kFileNameIs + m_file + "  " + "create = " + (m_create ? "1" : "0");
}

// The work data has to be divided first because DevideExp links its tracks and blocks to the new
// work copies. A non-zero result ends the method early, with the create flag and the remaining
// text dumps as they were.
int CKadelTimeInfo::Devide() {
  if (!m_wrk || !m_exp || !m_wrkText || !m_expText) return 1;
  int r = DevideWrk(m_start, m_end);
  if (r) return r;
  ClearStrList(m_wrkText);
  m_wrk->GetStrList(*m_wrkText, 0x7FFFFFFF, 0);
  r = DevideExp();
  if (r) return r;
  ClearStrList(m_expText);
  m_exp->GetStrList(*m_expText);
  m_create = 0;
  return 0;
}

// Copies block 0 of track 0 whole, whatever the range's times are, since the copy becomes the
// measure block from which positions are worked out. Main data without such a block is no error:
// nothing is added and the result is 0.
int CKadelTimeInfo::CopyWrkTrkMstr(CKadelWrk* src, CKadelWrk* dst) {
  if (!src || !dst) return 1;
  CKadelWrkTrk* from = src->GetTrk(0);
  CKadelWrkBlk* fromBlk = from ? from->GetBlk(0) : nullptr;
  if (!fromBlk) return 0;
  auto* trk = new CKadelWrkTrk(dst, 0, kConductorCh, kConductorPort);
  dst->AddTail(trk);
  auto* blk = new CKadelWrkBlk(trk, 0);
  trk->AddTail(blk);
  for (POSITION p = fromBlk->GetHeadPos(); p;) CopyInto(blk, fromBlk->GetNext(p));
  dst->SetMeasBlk(blk);
  return 0;
}


// Rebuilds the range's work data from the main data. Tracks and blocks are made even when no event
// falls into the range, so the numbering matches the main data. The old copy is already gone when
// an empty or reversed range is refused with 1.
int CKadelTimeInfo::DevideWrk(int64_t start, int64_t end) {
  CKadelWrk* main = m_manager ? m_manager->Wrk() : nullptr;
  if (!m_wrk || !main) return 1;
  m_wrk->Clear();
  if (!(start < end)) return 1;
  CopyWrkTrkMstr(main, m_wrk);
  for (POSITION tp = main->GetHeadPos(); tp;) {
    CKadelWrkTrk* src = main->GetNext(tp);
    // Track 0 was already copied by CopyWrkTrkMstr, so copying it here would add it twice.
    if (src->GetTrkNo() == 0) continue;
    auto* trk = new CKadelWrkTrk(m_wrk, src->GetTrkNo(), src->GetCh(), src->GetPort());
    m_wrk->AddTail(trk);
    for (POSITION bp = src->GetHeadPos(); bp;) {
      CKadelWrkBlk* from = src->GetNext(bp);
      auto* blk = new CKadelWrkBlk(trk, from->GetBlkNo());
      if (from->GetOrigPosArray()->GetSize() > 0) blk->CopyPosArray(from);
      trk->AddTail(blk);
      for (POSITION ep = from->GetHeadPos(); ep;) {
        const CKadelWrkEvnt* e = from->GetNext(ep);
        // The start belongs to the range and the end does not. With ranges 0 to 480 and 480 to
        // 960, an event at 480 goes into the second only, so adjoining ranges never share an
        // event.
        if (e->GetTime() >= start && e->GetTime() < end) CopyInto(blk, e);
      }
    }
  }
  return 0;
}

// Mirrors the main expression tracks and blocks by number without copying their texts. The links
// go to this range's own work copies, not to the main ones, and a track or block with no work
// counterpart stays unlinked.
int CKadelTimeInfo::DevideExp() {
  CKadelExp* main = m_manager ? m_manager->Exp() : nullptr;
  if (!m_exp || !m_wrk || !main) return 1;
  m_exp->Clear();
  for (POSITION tp = main->GetHeadPos(); tp;) {
    CKadelExpTrk* src = main->GetNextPtr(tp);
    auto* trk = new CKadelExpTrk(m_exp, src->GetTrkNo(), src->GetCh(), src->GetPort());
    CKadelWrkTrk* work = m_wrk->GetTrk(static_cast<DWORD>(src->GetTrkNo()));
    if (work) trk->SetWrkTrk(work);
    m_exp->AddTail(trk);
    for (POSITION bp = src->GetHeadPos(); bp;) {
      CKadelExpBlk* from = src->GetNextPtr(bp);
      auto* blk = new CKadelExpBlk(trk, from->GetBlkNo());
      if (work)
        if (CKadelWrkBlk* wb = work->GetBlk(static_cast<DWORD>(from->GetBlkNo()))) blk->SetWrkBlk(wb);
      trk->AddTail(blk);
    }
  }
  return 0;
}

// Brings back the expression texts only; rule results on the events travel through MergeWrk.
int CKadelTimeInfo::Merge(int) { return m_wrk && m_exp ? MergeExp() : 1; }

// Texts are added behind those already in the main blocks, so the main texts have to be cleared
// once before the first range is merged, otherwise a second merge doubles them. A track or block
// number that the main expressions lack is created there.
int CKadelTimeInfo::MergeExp() {
  CKadelExp* main = m_manager ? m_manager->Exp() : nullptr;
  if (!m_exp || !main) return 1;
  for (POSITION tp = m_exp->GetHeadPos(); tp;) {
    CKadelExpTrk* own = m_exp->GetNextPtr(tp);
    CKadelExpTrk* trk = main->GetPtrByNo(own->GetTrkNo());
    if (!trk) {
      trk = new CKadelExpTrk(main, own->GetTrkNo(), kConductorCh, kConductorPort);
      main->AddTail(trk);
    }
    for (POSITION bp = own->GetHeadPos(); bp;) {
      CKadelExpBlk* ownBlk = own->GetNextPtr(bp);
      CKadelExpBlk* blk = trk->GetPtrByNo(ownBlk->GetBlkNo());
      if (!blk) {
        blk = new CKadelExpBlk(trk, ownBlk->GetBlkNo());
        trk->AddTail(blk);
      }
      CopyStrList(ownBlk->GetEvntStrListPtr(), blk->GetEvntStrListPtr());
    }
  }
  return 0;
}

// Looks up each copied event in the main data by number, without comparing times. An event the
// main data no longer knows is passed over silently. A failing event stops the merge, and results
// written before it stay in place.
int CKadelTimeInfo::MergeWrk(int withFingering) {
  CKadelWrk* main = m_manager ? m_manager->Wrk() : nullptr;
  if (!m_wrk || !main) return 1;
  for (POSITION tp = m_wrk->GetHeadPos(); tp;) {
    CKadelWrkTrk* trk = m_wrk->GetNext(tp);
    if (trk->GetTrkNo() == 0) continue;
    for (POSITION bp = trk->GetHeadPos(); bp;) {
      CKadelWrkBlk* blk = trk->GetNext(bp);
      for (POSITION ep = blk->GetHeadPos(); ep;) {
        CKadelWrkEvnt* e = blk->GetNext(ep);
        CKadelWrkEvnt* target = nullptr;
        if (!main->GetEvntInEvntPosArray(e->GetEvntNo(), &target) || !target) continue;
        const int r = MergeWrkEvnt(e, target, withFingering);
        if (r) return r;
      }
    }
  }
  return 0;
}

// Only the sets in this range's rule object are copied, so results of other sets already on the
// main event stay untouched. A missing set list gives 1, which ends the whole merge.
int CKadelTimeInfo::MergeWrkEvnt(CKadelWrkEvnt* src, CKadelWrkEvnt* dst, int withFingering) {
  if (!m_rul || !src || !dst || !m_rul->RulSetList()) return 1;
  CKadelRulSetList* sets = m_rul->RulSetList();
  for (POSITION p = sets->GetHeadPosition(); p;) {
    const int n = sets->GetNext(p)->GetSetNo();
    if (n < 0) continue;
    dst->SetSearch(n, src->GetSearch(n));
    dst->SetOut(n, src->GetOut(n));
    dst->SetExv(n, src->GetExv(n));
    dst->SetProb(n, src->GetProb(n));
    dst->SetErr(n, src->GetErr(n));
  }
  // Copies the contents, so each event keeps its own fingering object; nothing happens when either
  // event has none.
  if (withFingering && src->GetFngrInfo() && dst->GetFngrInfo()) *dst->GetFngrInfo() = *src->GetFngrInfo();
  return 0;
}

// ---- the range list ----

CKadelTimeMgr::CKadelTimeMgr(CKadelWrk* wrk, CKadelExp* exp, CKadelRul* rul)
    : m_wrk(wrk), m_exp(exp), m_rul(rul), m_ranges(new CKadelTimeInfoList(10)) {
  // Each new range reads the manager's rule object in its constructor, so m_rul has to be set
  // before this call.
  Initialize();
}

CKadelTimeMgr::~CKadelTimeMgr() {
  ClearTimeInfoList();
  delete m_ranges;
}

void CKadelTimeMgr::ClearTimeInfoList() {
  if (!m_ranges) return;
  while (!m_ranges->IsEmpty()) delete m_ranges->RemoveHead();
}

// Leaves exactly one range, from 0 to the largest time, so that EachRange has something to work
// on; on an empty list it returns 1. The new range holds no events until it is divided.
void CKadelTimeMgr::Initialize() {
  ClearTimeInfoList();
  AddTail(0, INT64_MAX, 0, CString());
}

void CKadelTimeMgr::Clear() {
  if (m_ranges) Initialize();
}

// The times are not checked here. A range whose start is not before its end can be listed, but
// dividing it returns 1. The caller's list takes over ownership.
CKadelTimeInfo* CKadelTimeMgr::MakeRange(int64_t start, int64_t end, int type, const CString& file) {
  auto* r = new CKadelTimeInfo(this);
  r->SetTimeS(start);
  r->SetTimeE(end);
  r->SetRulType(type);
  r->SetRulFileName(file);
  return r;
}

int CKadelTimeMgr::AddHead(int64_t start, int64_t end, int type, CString file) {
  if (!m_ranges) return 1;
  m_ranges->AddHead(MakeRange(start, end, type, file));
  return 0;
}

int CKadelTimeMgr::AddTail(int64_t start, int64_t end, int type, CString file) {
  if (!m_ranges) return 1;
  m_ranges->AddTail(MakeRange(start, end, type, file));
  return 0;
}

int CKadelTimeMgr::InsertBefore(int index, int64_t start, int64_t end, int type, CString file) {
  POSITION p = m_ranges && index >= 0 ? m_ranges->FindIndex(index) : nullptr;
  // The range is created only once the position is known, so a negative or too large index returns
  // 1 with nothing allocated.
  if (!p) return 1;
  m_ranges->InsertBefore(p, MakeRange(start, end, type, file));
  return 0;
}

int CKadelTimeMgr::InsertAfter(int index, int64_t start, int64_t end, int type, CString file) {
  POSITION p = m_ranges && index >= 0 ? m_ranges->FindIndex(index) : nullptr;
  if (!p) return 1;
  m_ranges->InsertAfter(p, MakeRange(start, end, type, file));
  return 0;
}

int CKadelTimeMgr::Set(int index, int64_t start, int64_t end, int type, CString file) {
  CKadelTimeInfo* r = TimeInfo(index);
  if (!r) return 1;
  // Clearing comes first because it also resets the rule type and file name. The range then has no
  // events until the next Devide.
  r->Clear();
  r->SetTimeS(start);
  r->SetTimeE(end);
  r->SetRulType(type);
  r->SetRulFileName(file);
  return 0;
}

int CKadelTimeMgr::Remove(int index) {
  POSITION p = m_ranges && index >= 0 ? m_ranges->FindIndex(index) : nullptr;
  if (!p) return 1;
  // The list holds bare pointers, so the range is deleted separately from its entry.
  delete m_ranges->GetAt(p);
  m_ranges->RemoveAt(p);
  return 0;
}

int CKadelTimeMgr::Get(int index, int64_t* start, int64_t* end, int* type, CString* file) {
  // A negative index or a null pointer leaves the outputs untouched, while an index past the end
  // returns 1 with them set to zero and empty.
  if (index < 0 || !start || !end || !type || !file) return 1;
  *start = *end = 0;
  *type = 0;
  *file = "";
  const CKadelTimeInfo* r = TimeInfo(index);
  if (!r) return 1;
  *start = r->GetTimeS();
  *end = r->GetTimeE();
  *type = r->GetRulType();
  *file = r->GetRulFileName();
  return 0;
}

CKadelTimeInfo* CKadelTimeMgr::TimeInfo(int index) const {
  POSITION p = m_ranges && index >= 0 ? m_ranges->FindIndex(index) : nullptr;
  return p ? m_ranges->GetAt(p) : nullptr;
}

// The result is 0 even when no range has this index; only a null in `out` tells.
int CKadelTimeMgr::GetTimeInfo(int index, CKadelTimeInfo** out) {
  if (out) *out = TimeInfo(index);
  return 0;
}

// The result runs opposite to the editing methods: 1 means the pointer was handed out, 0 that
// `out` was null. The pointer itself may still be null.
int CKadelTimeMgr::GetWrk(CKadelWrk** out) const {
  if (!out) return 0;
  *out = m_wrk;
  return 1;
}

int CKadelTimeMgr::GetExp(CKadelExp** out) const {
  if (!out) return 0;
  *out = m_exp;
  return 1;
}

int CKadelTimeMgr::GetRul(CKadelRul** out) const {
  if (!out) return 0;
  *out = m_rul;
  return 1;
}

int CKadelTimeMgr::GetInfoStrList(CStringList& list) {
  list.RemoveAll();
  if (!m_wrk || m_wrk->GetCount() == 0 || !m_ranges) return 1;
  // Numbers count the lines written, not the list index: a skipped range uses none up. The first
  // line carries "1" padded to three characters.
  int n = 1;
  for (POSITION p = m_ranges->GetHeadPosition(); p;) {
    const CString line = m_ranges->GetNext(p)->GetString();
    if (line.IsEmpty()) continue;
    char number[16];
    std::snprintf(number, sizeof number, "%-3d", n++);
    list.AddTail(CString(text::kTimeRange) + number + line);
  }
  return 0;
}

// Builds the new range list in the order of the records. A record with a range reuses it, and only
// an edited one is divided again, so an unedited range keeps its data. A record without a range
// creates one.
int CKadelTimeMgr::Edit(CKadelTimeDataList* records, int* changed) {
  if (!records || !changed) return 0;
  *changed = 0;
  CKadelTimeInfoList kept(10);
  for (POSITION p = records->GetHeadPosition(); p;) {
    CKadelTimeData* d = records->GetNext(p);
    if (!d) continue;
    CKadelTimeInfo* r = d->TimeInfo();
    if (r) {
      if (d->IsEdit()) {
        r->SetTimeS(d->GetTimeS());
        r->SetTimeE(d->GetTimeE());
        r->SetRulType(d->GetRulType());
        r->SetRulFileName(d->GetRulFileName());
        r->Devide();
        *changed = 1;
      }
    } else {
      r = MakeRange(d->GetTimeS(), d->GetTimeE(), d->GetRulType(), d->GetRulFileName());
      r->Devide();
      *changed = 1;
    }
    kept.AddTail(r);
  }
  EditTimeInfoList(&kept, changed);
  return 0;
}

// The kept ranges are first taken out of the old list, because clearing that list deletes every
// range still in it. With A and B listed and B and C kept, B is taken out, A is deleted, and the
// list becomes B, C.
void CKadelTimeMgr::EditTimeInfoList(CKadelTimeInfoList* kept, int* changed) {
  for (POSITION p = kept->GetHeadPosition(); p;) {
    CKadelTimeInfo* r = kept->GetNext(p);
    if (POSITION own = m_ranges->Find(r)) m_ranges->RemoveAt(own);
  }
  // What is left over are ranges no record named, so a removal counts as a change even when no
  // record was edited.
  if (!m_ranges->IsEmpty() && changed) *changed = 1;
  ClearTimeInfoList();
  for (POSITION p = kept->GetHeadPosition(); p;) m_ranges->AddTail(kept->GetNext(p));
}

template <class F>
int CKadelTimeMgr::EachRange(F f) {
  // An empty list counts as a failure, and the first range that returns non-zero ends the walk
  // with its result.
  if (!m_ranges || m_ranges->IsEmpty()) return 1;
  for (POSITION p = m_ranges->GetHeadPosition(); p;) {
    const int r = f(m_ranges->GetNext(p));
    if (r) return r;
  }
  return 0;
}

int CKadelTimeMgr::Devide() {
  return EachRange([](CKadelTimeInfo* r) { return r->Devide(); });
}

int CKadelTimeMgr::Merge(int withFingering) {
  // Cleared once here, since each range only appends its texts; clearing inside the loop would
  // leave just the last range's.
  if (m_exp) m_exp->ClearEvntStrList();
  return EachRange([&](CKadelTimeInfo* r) { return r->Merge(withFingering); });
}

int CKadelTimeMgr::MergeWrk(int withFingering) {
  return EachRange([&](CKadelTimeInfo* r) { return r->MergeWrk(withFingering); });
}

int CKadelTimeMgr::MergeExp() {
  if (m_exp) m_exp->ClearEvntStrList();
  return EachRange([](CKadelTimeInfo* r) { return r->MergeExp(); });
}
