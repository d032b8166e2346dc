/*
 * Facade over a processing run: it sets up the work data, expressions and rules, creates the
 * managers that work on them, and passes calls on. A run goes through Load, LoadRul and Create,
 * and new host interfaces are handed on to the objects that were given the old ones. Calls with a
 * range index use that time range's own objects instead of the facade's; loading and creating do
 * so by pointing a shared manager at them for one call. The managers are built with bare pointers
 * to the data, so Replace has to redirect them.
 */
#include "kadel/shell/KadelProc.h"

#include "kadel/expr/KadelExp.h"
#include "kadel/expr/KadelExpMgr.h"
#include "kadel/loader/KadelLoadMgr.h"
#include "kadel/rules/KadelCreExpMgr.h"
#include "kadel/rules/KadelRul.h"
#include "kadel/rules/KadelRulInit.h"
#include "kadel/rules/KadelRulSet.h"
#include "kadel/shell/KadelEditorMgr.h"
#include "kadel/shell/KadelEditorUtil.h"
#include "kadel/shell/KadelErr.h"
#include "kadel/shell/KadelTimeMgr.h"
#include "kadel/shell/KadelUtil.h"
#include "kadel/shell/FacadeCommon.h"
#include "kadel/shell/ProcTexts.h"

using namespace zep::kadel::facade;

namespace {
namespace text = zep::kadel::text;
constexpr const char* kVersion = "KADEL Processor(Ver4.0.0.4)";

// A time range's objects.
struct RangeData {
  // Borrowed from the range, and all null when there is no range.
  CKadelTimeInfo* range = nullptr;
  CKadelWrk* wrk = nullptr;
  CKadelExp* exp = nullptr;
  CKadelRul* rul = nullptr;
  CStringList* lines = nullptr;
  explicit RangeData(CKadelTimeInfo* r) : range(r) {
    if (!r) return;
    r->GetWrk(&wrk);
    r->GetExp(&exp);
    r->GetRul(&rul);
    r->GetStrRulList(&lines);
  }
  // lines is left out, since only rule loading and CreateAll need it; they test it themselves.
  bool Complete() const { return wrk && exp && rul; }
};

// Runs op on the creation manager pointed at the range, and points it back afterwards.
template <typename Op>
int OnRange(CKadelCreExpMgr* mgr, const RangeData& d, Op op) {
  CKadelWrk* w0;
  CKadelExp* e0;
  CKadelRul* r0;
  CKadelTimeInfo* i0;
  // The manager is shared with the facade's own calls, so its former targets are kept and put back
  // even when op reports an error.
  mgr->Get(&w0, &e0, &r0, &i0);
  mgr->Set(d.wrk, d.exp, d.rul, d.range);
  const int rc = op(*mgr);
  mgr->Set(w0, e0, r0, i0);
  return rc;
}

}  // namespace

// ---- construction ----

void CKadelProc::Start() {
  // Decides what DeleteBuffer and Replace may delete. For kCallerWrkRul the caller keeps the work
  // data and rules, so only m_ownExp is true; for kinds other than the two caller ones all three
  // are true.
  m_ownWrk = m_kind != kCallerWrkExp && m_kind != kCallerWrkRul;
  m_ownExp = m_kind != kCallerWrkExp;
  m_ownRul = m_kind != kCallerWrkRul;
  CKadelCash::Attach();
  CKadelErr::Attach();
  CKadelCash::Clear();
  CKadelErr::Clear();
  // The buffers come first because CreateManager hands their pointers to the managers.
  CreateBuffer();
  CreatePreference();
  CreateManager();
  CKadelUtil::InitRand();
}

CKadelProc::CKadelProc() { Start(); }

CKadelProc::CKadelProc(IMPEventList* list, IMPTimeInfo* time, IMPClientInfo* client, IMPClientServices* services)
    : m_list(list), m_time(time), m_client(client), m_services(services), m_kind(kHost) {
  Start();
}

CKadelProc::CKadelProc(IMPEventList* list, IMPTimeInfo* time, IMPClientInfo* client, IMPClientServices* services,
                       CKadelWrk* wrk, CKadelExp* exp)
    : m_wrk(wrk), m_exp(exp), m_list(list), m_time(time), m_client(client), m_services(services),
      m_kind(kCallerWrkExp) {
  Start();
}

CKadelProc::CKadelProc(IMPEventList* list, IMPTimeInfo* time, IMPClientInfo* client, IMPClientServices* services,
                       CKadelWrk* wrk, CKadelRul* rul)
    : m_wrk(wrk), m_rul(rul), m_list(list), m_time(time), m_client(client), m_services(services),
      m_kind(kCallerWrkRul) {
  Start();
}

CKadelProc::~CKadelProc() {
  DeleteBuffer();
  DeletePreference();
  DeleteManager();
  // The cache and the error list go with the last facade.
  CKadelCash::Detach();
  CKadelErr::Detach();
}

// Creates just the objects the constructor was not given, then ties the rules to the work data and
// host interfaces, a caller's rules included.
void CKadelProc::CreateBuffer() {
  if (!m_wrk) m_wrk = new CKadelWrk;
  if (!m_exp) m_exp = new CKadelExp;
  if (!m_rul) m_rul = new CKadelRul(nullptr, nullptr, nullptr, nullptr, nullptr);
  // Target for BackupWrk; always the facade's own, whoever owns m_wrk.
  m_backup = new CKadelWrk;
  m_rul->SetWrk(m_wrk);
  m_rul->SetCEditor(m_list);
  m_rul->SetTimeInfo(m_time, m_client);
  m_rul->SetClientServices(m_services);
}

void CKadelProc::DeleteBuffer() {
  delete m_backup;
  m_backup = nullptr;
  if (m_ownWrk) delete m_wrk;
  if (m_ownExp) delete m_exp;
  if (m_ownRul) delete m_rul;
  m_wrk = nullptr;
  m_exp = nullptr;
  m_rul = nullptr;
}

void CKadelProc::CreatePreference() {
  m_pref = new CKadelPref;
  CKadelEditorUtil::SetPref(m_pref);
}

void CKadelProc::DeletePreference() {
  // Another facade may have registered its own preferences since; only this one's are withdrawn.
  if (CKadelEditorUtil::GetPref() == m_pref) CKadelEditorUtil::SetPref(nullptr);
  delete m_pref;
  m_pref = nullptr;
}

void CKadelProc::CreateManager() {
  if (m_wrk && m_exp && m_rul) {
    m_loadMgr = new CKadelLoadMgr(m_wrk, m_exp, m_rul, nullptr, nullptr, nullptr);
    m_timeMgr = new CKadelTimeMgr(m_wrk, m_exp, m_rul);
    m_creExpMgr = new CKadelCreExpMgr(m_wrk, m_exp, m_rul);
  }
  // Needs no rules, hence the weaker test.
  if (m_wrk && m_exp) m_expMgr = new CKadelExpMgr(m_wrk, m_exp, nullptr, nullptr, nullptr);
  m_editorMgr = new CKadelEditorMgr(m_list, m_services);
  CKadelEditorUtil::SetEditorMgr(m_editorMgr);
}

void CKadelProc::DeleteManager() {
  CKadelEditorMgr* current = nullptr;
  CKadelEditorUtil::GetEditorMgr(&current);
  // As with the preferences, a manager registered by a later facade stays in place.
  if (current == m_editorMgr) CKadelEditorUtil::SetEditorMgr(nullptr);
  delete m_editorMgr;
  delete m_creExpMgr;
  delete m_expMgr;
  delete m_timeMgr;
  delete m_loadMgr;
  m_editorMgr = nullptr;
  m_creExpMgr = nullptr;
  m_expMgr = nullptr;
  m_timeMgr = nullptr;
  m_loadMgr = nullptr;
}

// ---- host interfaces ----

void CKadelProc::SetCEditor(IMPEventList* list) {
  m_list = list;
  // The editor manager and the rules were each given the list at creation, so both must hear of a
  // new one.
  if (m_editorMgr) m_editorMgr->SetCEditor(list);
  if (m_rul) m_rul->SetCEditor(list);
}

void CKadelProc::SetTimeInfo(IMPTimeInfo* time, IMPClientInfo* client) {
  m_time = time;
  m_client = client;
  // Only the rules were given these two, so no manager is told.
  if (m_rul) m_rul->SetTimeInfo(time, client);
}

void CKadelProc::SetClientServices(IMPClientServices* services) {
  m_services = services;
  if (m_editorMgr) m_editorMgr->SetClientServices(services);
  if (m_rul) m_rul->SetClientServices(services);
}

int CKadelProc::GetClientServices(IMPClientServices** out) const { return Put(out, m_services); }
int CKadelProc::GetTimeInfo(IMPTimeInfo** out) const { return Put(out, m_time); }
int CKadelProc::GetCEditor(IMPEventList** out) const { return Put(out, m_list); }
int CKadelProc::GetPref(CKadelPref** out) const { return Put(out, m_pref); }
int CKadelProc::GetTimeMgr(CKadelTimeMgr** out) const { return Put(out, m_timeMgr); }
int CKadelProc::GetWrk(CKadelWrk** out) const { return out ? Put(out, m_wrk) : 0; }
int CKadelProc::GetExp(CKadelExp** out) const { return out ? Put(out, m_exp) : 0; }

// ---- selection ----

int CKadelProc::SetPosList(CKadelPosList* list) { return m_editorMgr ? m_editorMgr->SetSelectBlkPosList(list) : 1; }

int CKadelProc::SetPosList(IMPEventList* list, IMPClientServices* services, CKadelPosList* positions) {
  if (!m_editorMgr) return 1;
  // Passed on before selecting, so the selection runs with the current preference.
  if (m_pref && m_pref->GetSetting()) m_editorMgr->SetInitSep(m_pref->GetSetting()->GetInitSep());
  // A non-zero m_selMode selects by events, zero by blocks.
  return m_selMode ? m_editorMgr->SetSelectEvntPosList(list, services, positions)
                   : m_editorMgr->SetSelectBlkPosList(list, services, positions);
}

int CKadelProc::SetBlkPosList() {
  if (!m_editorMgr) return 1;
  const int rc = m_editorMgr->SetBlkPosList();
  // 0 means success; after a failure the voice state is not set here.
  if (rc == 0) SetVoiceState(1);
  return rc;
}

int CKadelProc::DeleteSelectEvent() { return m_editorMgr ? m_editorMgr->DeleteSelectEvent() : 1; }
int CKadelProc::DeleteSelectBlock() { return m_editorMgr ? m_editorMgr->DeleteSelectBlock() : 1; }
int CKadelProc::GetSelTrk(POSITION* tracks, int* numbers) { return m_editorMgr ? m_editorMgr->GetSelTrk(tracks, numbers) : 1; }
int CKadelProc::GetVoiceState() const { return m_editorMgr ? m_editorMgr->GetVoiceState() : 0; }
void CKadelProc::SetVoiceState(int state) {
  if (m_editorMgr) m_editorMgr->SetVoiceState(state);
}

// ---- counts and numbers ----

CKadelTimeInfo* CKadelProc::Range(int index) const { return m_timeMgr ? m_timeMgr->TimeInfo(index) : nullptr; }

// Runs op(work data, expressions, rules) on the range's objects; `missing` without the range.
template <typename Op>
int CKadelProc::ForRange(int range, Op op, int missing) {
  CKadelTimeInfo* r = Range(range);
  // missing is returned without running op, so a caller can choose a value that suits its result.
  if (!r) return missing;
  CKadelWrk* wrk = nullptr;
  CKadelExp* exp = nullptr;
  CKadelRul* rul = nullptr;
  r->GetWrk(&wrk);
  r->GetExp(&exp);
  r->GetRul(&rul);
  // A range may lack one of the three, so op has to accept null pointers.
  return op(wrk, exp, rul);
}

namespace {
CKadelRulSet* SetAt(CKadelRulSetList* list, int index) {
  // FindIndex is reached only with a valid position; other indexes give null, which the helpers
  // below turn into their own missing values.
  if (!list || index < 0 || index >= list->GetCount()) return nullptr;
  return list->GetAt(list->FindIndex(index));
}
int SetNo(CKadelRul* r, int index) {
  CKadelRulSet* s = r ? SetAt(r->RulSetList(), index) : nullptr;
  // 0x7FFFFFFF marks a missing set, and the dump calls pass it on as the set number.
  return s ? s->GetSetNo() : 0x7FFFFFFF;
}
CString SetName(CKadelRul* r, int index, bool sub) {
  CKadelRulSet* s = r ? SetAt(sub ? r->RulSubList() : r->RulSetList(), index) : nullptr;
  return s ? s->GetName() : CString();
}
DWORD InitNo(CKadelRul* r, int index) {
  CKadelRulInit* i = r && index >= 0 ? r->GetInit(index) : nullptr;
  return i ? static_cast<DWORD>(i->GetInitNo()) : 0xFFFFFFFF;
}
CString InitName(DWORD no) {
  CString name;
  // 1 gives "init1" and 2 gives "init2"; other numbers, including the 0xFFFFFFFF of a missing
  // entry, give an empty name.
  if (no == 1 || no == 2) name.Format("init%u", static_cast<unsigned>(no));
  return name;
}
CKadelIntArray* OutArray(CKadelWrk* w, DWORD no) { return w ? w->GetOutArray(no) : nullptr; }
}  // namespace

int CKadelProc::GetWrkTrkCount(int range) {
  return ForRange(range, [](CKadelWrk* w, CKadelExp*, CKadelRul*) { return TrkCount(w); }, 0);
}
int CKadelProc::GetWrkTrkCount() { return TrkCount(m_wrk); }
int CKadelProc::GetWrkBlkCount(int range, int trk) {
  return ForRange(range, [trk](CKadelWrk* w, CKadelExp*, CKadelRul*) { return BlkCount(w, trk); }, 0);
}
int CKadelProc::GetWrkBlkCount(int trk) { return BlkCount(m_wrk, trk); }
DWORD CKadelProc::GetWrkTrkNo(int range, int trk) {
  // ForRange carries an int, so the DWORD is cast there and back without loss: 0xFFFFFFFF travels
  // as -1.
  return static_cast<DWORD>(
      ForRange(range, [trk](CKadelWrk* w, CKadelExp*, CKadelRul*) { return static_cast<int>(TrkNo(w, trk)); }, 0));
}
DWORD CKadelProc::GetWrkTrkNo(int trk) { return TrkNo(m_wrk, trk); }
DWORD CKadelProc::GetWrkBlkNo(int range, int trk, int blk) {
  return static_cast<DWORD>(ForRange(
      range, [trk, blk](CKadelWrk* w, CKadelExp*, CKadelRul*) { return static_cast<int>(BlkNo(w, trk, blk)); }, 0));
}
DWORD CKadelProc::GetWrkBlkNo(int trk, int blk) { return BlkNo(m_wrk, trk, blk); }
CKadelIntArray* CKadelProc::PeekWrkOutArray(int range, DWORD no) {
  // Fetched by hand because ForRange can only return an int.
  CKadelWrk* w = nullptr;
  if (CKadelTimeInfo* r = Range(range)) r->GetWrk(&w);
  return OutArray(w, no);
}
CKadelIntArray* CKadelProc::PeekWrkOutArray(DWORD no) { return OutArray(m_wrk, no); }
int CKadelProc::GetWrkOutArray(int range, DWORD no, CKadelIntArray** out) { return Put(out, PeekWrkOutArray(range, no)); }
int CKadelProc::GetWrkOutArray(DWORD no, CKadelIntArray** out) { return Put(out, PeekWrkOutArray(no)); }
int CKadelProc::MergeWrkBlk() { return m_wrk ? m_wrk->MergeBlk() : 1; }
int CKadelProc::RenumberWrk() { return m_wrk ? m_wrk->Renumber() : 1; }

int CKadelProc::GetExpTrkCount(int range) {
  return ForRange(range, [](CKadelWrk*, CKadelExp* e, CKadelRul*) { return ExpTrkCount(e); }, 0);
}
int CKadelProc::GetExpTrkCount() { return ExpTrkCount(m_exp); }
int CKadelProc::GetExpBlkCount(int range, int trk) {
  return ForRange(range, [trk](CKadelWrk*, CKadelExp* e, CKadelRul*) { return ExpBlkCount(e, trk); }, 0);
}
int CKadelProc::GetExpBlkCount(int trk) { return ExpBlkCount(m_exp, trk); }
unsigned long CKadelProc::GetExpTrkNo(int range, int trk) {
  CKadelExp* e = nullptr;
  // Without the range e stays null, and ExpTrkNo settles the result; GetWrkTrkNo returns 0 itself
  // in that case.
  if (CKadelTimeInfo* r = Range(range)) r->GetExp(&e);
  return ExpTrkNo(e, trk);
}
unsigned long CKadelProc::GetExpTrkNo(int trk) { return ExpTrkNo(m_exp, trk); }
unsigned long CKadelProc::GetExpBlkNo(int range, int trk, int blk) {
  CKadelExp* e = nullptr;
  if (CKadelTimeInfo* r = Range(range)) r->GetExp(&e);
  return ExpBlkNo(e, trk, blk);
}
unsigned long CKadelProc::GetExpBlkNo(int trk, int blk) { return ExpBlkNo(m_exp, trk, blk); }

namespace {
CKadelRul* RangeRul(CKadelTimeInfo* r) {
  CKadelRul* rul = nullptr;
  if (r) r->GetRul(&rul);
  return rul;
}
}  // namespace

CString CKadelProc::GetRulSubName(int range, int index) { return SetName(RangeRul(Range(range)), index, true); }
CString CKadelProc::GetRulSubName(int index) { return SetName(m_rul, index, true); }
int CKadelProc::GetRulSetCount(int range) {
  CKadelRul* r = RangeRul(Range(range));
  return r ? r->GetCount() : 0;
}
int CKadelProc::GetRulSetCount() { return m_rul ? m_rul->GetCount() : 0; }
int CKadelProc::GetRulSetNo(int range, int index) { return SetNo(RangeRul(Range(range)), index); }
int CKadelProc::GetRulSetNo(int index) { return SetNo(m_rul, index); }
CString CKadelProc::GetRulSetName(int range, int index) { return SetName(RangeRul(Range(range)), index, false); }
CString CKadelProc::GetRulSetName(int index) { return SetName(m_rul, index, false); }
DWORD CKadelProc::GetRulInitNo(int range, int index) { return InitNo(RangeRul(Range(range)), index); }
DWORD CKadelProc::GetRulInitNo(int index) { return InitNo(m_rul, index); }
CString CKadelProc::GetRulInitName(int range, int index) { return InitName(GetRulInitNo(range, index)); }
CString CKadelProc::GetRulInitName(int index) { return InitName(GetRulInitNo(index)); }

int CKadelProc::IsError() { return CKadelErr::IsError(); }
int CKadelProc::GetVersion(CString* out) {
  if (out) *out = kVersion;
  return 1;
}
CString CKadelProc::GetVersion() { return kVersion; }

// ---- dumps ----

int CKadelProc::GetWrkStrList(int range, int trk, int blk, CStringList& list, int index, int option) {
  // Emptied first, so a failed call cannot leave the lines of an earlier dump behind.
  list.RemoveAll();
  CKadelTimeInfo* r = Range(range);
  CKadelWrk* w = nullptr;
  if (r) r->GetWrk(&w);
  // The index counts positions in the rule list, while the dumps want the set's own number.
  const DWORD set = static_cast<DWORD>(SetNo(RangeRul(r), index));
  int rc = 1;
  CKadelWrkTrk* t = w && trk >= 0 ? w->GetTrkAt(trk) : nullptr;
  // A negative blk asks for the whole track; otherwise one block is dumped. rc stays 1 when the
  // track is missing.
  if (t && blk < 0) {
    rc = t->GetStrList(list, set, option);
  } else if (t) {
    CKadelWrkBlk* b = t->GetBlkAt(blk);
    rc = b ? b->GetStrList(list, set, option) : 1;
  }
  return ShowFailedDump(rc, text::kProcWrkStrList);
}

int CKadelProc::GetWrkStrList(int trk, int blk, CStringList& list, int index, int option) {
  // Dumps that go through a manager answer 0 when it is absent and report nothing.
  if (!m_expMgr) return 0;
  const int rc = m_expMgr->GetWrkStrList(trk, blk, list, static_cast<unsigned long>(SetNo(m_rul, index)), option);
  return ShowFailedDump(rc, text::kProcWrkStrList);
}

int CKadelProc::GetWrkStrList(int range, CStringList& list, int index, int option) {
  CKadelTimeInfo* r = Range(range);
  CKadelWrk* w = nullptr;
  if (r) r->GetWrk(&w);
  if (!m_expMgr || !w) return 0;
  return ShowFailedDump(w->GetStrList(list, static_cast<DWORD>(SetNo(RangeRul(r), index)), option), text::kProcWrkStrList);
}

int CKadelProc::GetWrkStrList(CStringList& list, int index, int option) {
  if (!m_expMgr) return 0;
  const int rc = m_expMgr->GetWrkStrList(list, static_cast<unsigned long>(SetNo(m_rul, index)), option);
  return ShowFailedDump(rc, text::kProcWrkStrList);
}

int CKadelProc::GetExpStrList(int trk, int blk, CStringList& list) {
  return m_expMgr ? ShowFailedDump(m_expMgr->GetExpStrList(trk, blk, list), text::kProcExpStrList) : 0;
}

int CKadelProc::GetExpStrList(CStringList& list) {
  return m_expMgr ? ShowFailedDump(m_expMgr->GetExpStrList(list), text::kProcExpStrList) : 0;
}

int CKadelProc::OutExpStrList(CStringList& list) {
  return m_creExpMgr ? ShowFailedDump(m_creExpMgr->OutExpStrList(list), text::kProcOutExpStrList) : 0;
}

int CKadelProc::GetErrStrList(CStringList& list) {
  return ShowFailedDump(CKadelErr::GetMsgStrList(list), text::kProcErrStrList, false);
}

// ---- a processing run ----

void CKadelProc::Clear() {
  // m_exp is not cleared here; the preferences and host interfaces stay as well.
  if (m_wrk) m_wrk->Clear();
  if (m_backup) m_backup->Clear();
  if (m_rul) m_rul->Clear();
  if (m_timeMgr) m_timeMgr->Clear();
  if (m_editorMgr) m_editorMgr->Clear();
  CKadelCash::Clear();
  CKadelErr::Clear();
}

void CKadelProc::ClearAfterMidiCreate() {
  // Work data, its backup and the editor manager are left alone, unlike in Clear.
  if (m_rul) m_rul->Clear();
  if (m_timeMgr) m_timeMgr->Clear();
  CKadelCash::Clear();
  CKadelErr::Clear();
}

int CKadelProc::Load(CStringList& wrkList, CStringList& expList) {
  StepHeading(text::kProcLoadTitle);
  if (!m_loadMgr) return 1;
  int rc = 0;
  // Each step runs even if an earlier one failed, and the last failure is returned: results 2, 0
  // and 5 give 5, while 2, 0 and 0 give 2.
  if (int r = m_loadMgr->LoadWrk(wrkList)) rc = r;
  if (int r = m_loadMgr->LoadExp(expList)) rc = r;
  if (int r = m_loadMgr->CheckExp()) rc = r;
  return rc;
}

int CKadelProc::Load(const char* path) {
  StepHeading(text::kProcLoadTitle);
  return LoadDatFile(m_loadMgr, path);
}

int CKadelProc::Save(const char* path) { return SaveDatFile(m_wrk, m_exp, path); }

int CKadelProc::LoadExp(CStringList& list) {
  CKadelErr::DispErrDlg(1);
  // Unlike Load, this does not run CheckExp afterwards.
  return m_loadMgr ? m_loadMgr->LoadExp(list) : 1;
}

int CKadelProc::LoadRul(CStringList& list) {
  StepHeading(text::kProcRulLoadTitle);
  int rc = 1;
  if (m_loadMgr) {
    rc = m_loadMgr->LoadRul(list);
    // A failed load returns before the creation manager is cleared; without a loader the clearing
    // still runs.
    if (rc) return rc;
  }
  return m_creExpMgr ? m_creExpMgr->Clear() : rc;
}

int CKadelProc::LoadRul(int range) {
  StepHeading(text::kProcRulLoadTitle);
  const RangeData d(Range(range));
  // Incomplete ranges are refused before any manager is redirected.
  const bool all = d.Complete() && d.lines;
  int rc = 1;
  if (m_loadMgr) {
    if (!all) return 1;
    CKadelWrk* w0;
    CKadelExp* e0;
    CKadelRul* r0;
    m_loadMgr->Get(&w0, &e0, &r0);
    m_loadMgr->Set(d.wrk, d.exp, d.rul);
    rc = m_loadMgr->LoadRul(*d.lines);
    d.range->SetCreate(0);
    // Restored before rc is looked at, so a failed load cannot leave the loader on the range.
    m_loadMgr->Set(w0, e0, r0);
    if (rc) return rc;
  }
  if (m_creExpMgr) rc = all ? OnRange(m_creExpMgr, d, [](CKadelCreExpMgr& m) { return m.Clear(); }) : 1;
  return rc;
}

int CKadelProc::Create() {
  StepHeading(text::kProcCreateTitle);
  return m_creExpMgr ? m_creExpMgr->Create() : 1;
}

namespace {
int CreateOn(CKadelCreExpMgr* mgr, const RangeData& d) {
  const int rc = OnRange(mgr, d, [](CKadelCreExpMgr& m) { return m.Create(); });
  // Set even after a failure: a partly filled range then counts as created, and the next CreateAll
  // rebuilds its expressions from the work data first.
  d.range->SetCreate(1);
  return rc;
}
}  // namespace

int CKadelProc::Create(int range) {
  StepHeading(text::kProcCreateTitle);
  const RangeData d(Range(range));
  // An incomplete range is passed over and the merge still runs; a failed creation returns before
  // it.
  if (m_creExpMgr && d.Complete())
    if (const int rc = CreateOn(m_creExpMgr, d)) return rc;
  return m_timeMgr ? m_timeMgr->MergeExp() : 1;
}

// Runs creation range by range, stops at the first error and merges once at the end. With range 0
// new, range 1 created before and range 2 with neither lines nor mark, 0 is created, 1 is reset
// and created, and 2 is passed over.
int CKadelProc::CreateAll() {
  StepHeading(text::kProcCreateTitle);
  if (!m_timeMgr || !m_creExpMgr) return 1;
  for (int i = 0; i < m_timeMgr->GetCount(); ++i) {
    const RangeData d(Range(i));
    if (!d.range) continue;
    if (d.range->IsCreate()) {
      // Created before: the range's expressions start again from its work data.
      d.range->ClearExp();
      // A failure here returns with the created mark still set, so the next CreateAll repeats the
      // reset.
      if (const int rc = CKadelEditorUtil::CreExpFromWrk(d.wrk, d.exp)) return rc;
      d.range->SetCreate(0);
    }
    // A range without rule lines is no error; one with lines but missing objects is.
    if (d.lines && !d.lines->IsEmpty()) {
      if (!d.Complete()) return 1;
      if (const int rc = CreateOn(m_creExpMgr, d)) return rc;
    }
  }
  return m_timeMgr->MergeExp();
}

int CKadelProc::Replace(CKadelWrk* wrk, CKadelExp* exp) {
  // Refused before anything is changed, so the old pair stays in use.
  if (!wrk || !exp) return 1;
  // The old flags decide: an object lent by the caller is dropped without delete, one of the
  // facade's own is freed. These tests need the old pointers, so the assignments come later.
  if (m_wrk != wrk && m_ownWrk) delete m_wrk;
  if (m_exp != exp && m_ownExp) delete m_exp;
  // A new object is the facade's from now on; one it already holds stays whose it was.
  if (m_wrk != wrk) m_ownWrk = true;
  if (m_exp != exp) m_ownExp = true;
  m_wrk = wrk;
  m_exp = exp;
  // The managers were built on the old pair, which may just have been deleted, so all four are
  // redirected before CheckExp uses the loader.
  if (m_loadMgr) {
    m_loadMgr->SetWrk(wrk);
    m_loadMgr->SetExp(exp);
  }
  if (m_timeMgr) {
    m_timeMgr->SetWrk(wrk);
    m_timeMgr->SetExp(exp);
  }
  if (m_expMgr) {
    m_expMgr->SetWrk(wrk);
    m_expMgr->SetExp(exp);
  }
  if (m_creExpMgr) {
    m_creExpMgr->SetWrk(wrk);
    m_creExpMgr->SetExp(exp);
  }
  if (m_rul) {
    m_rul->SetWrk(wrk);
    m_rul->SetEvntCount(0);
  }
  // The result is that of the check; the new pair is in place even if it fails.
  return m_loadMgr ? m_loadMgr->CheckExp() : 1;
}

int CKadelProc::BackupWrk() {
  if (!m_wrk || !m_backup) return 1;
  // Emptied first, so the copy does not depend on how assignment treats the old contents.
  m_backup->Clear();
  *m_backup = *m_wrk;
  return 0;
}

// Reads what the last BackupWrk copied, so that call has to come first; Clear empties the backup,
// after which a new one is needed.
int CKadelProc::RestoreProb() { return m_wrk && m_backup ? m_wrk->RestoreProb(m_backup) : 1; }
