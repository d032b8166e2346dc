#include "kadel/shell/KadelCore.h"

#include "kadel/expr/KadelExp.h"
#include "kadel/expr/KadelExpMgr.h"
#include "kadel/loader/KadelLoadMgr.h"
#include "kadel/rules/KadelRul.h"
#include "kadel/shell/FacadeCommon.h"
#include "kadel/shell/KadelEditorMgr.h"
#include "kadel/shell/KadelEditorUtil.h"
#include "kadel/shell/KadelErr.h"
#include "kadel/shell/KadelPasn.h"
#include "kadel/shell/KadelTransMgr.h"
#include "kadel/shell/KadelUtil.h"
#include "kadel/shell/ProcTexts.h"

using namespace zep::kadel::facade;

namespace {
namespace text = zep::kadel::text;
constexpr const char* kVersion = "KADEL Core(Ver4.0.0.4)";
constexpr int kStrings = 6;

// A titled step: 1 without what it needs (and then no heading), else the heading and the step.
template <typename Step>
int Titled(bool ready, const char* title, Step step) {
  if (!ready) return 1;
  StepHeading(title);
  return step();
}

// The first non-zero of the results, taken from the last step back.
int LastFailure(std::initializer_list<int> results) {
  int rc = 0;
  for (int r : results)
    if (r) rc = r;
  return rc;
}
}  // namespace

// ---- construction ----

void CKadelCore::Start() {
  CKadelCash::Attach();
  CKadelErr::Attach();
  CKadelCash::Clear();
  CKadelErr::Clear();
  if (m_mode == 2)
    CreateBuffer(m_callerWrk, m_callerExp);
  else
    CreateBuffer();
  CreatePartAssign();
  CreatePreference();
  CreateManager();
  CKadelUtil::InitRand();
  m_view = nullptr;
}

CKadelCore::CKadelCore() { Start(); }

CKadelCore::CKadelCore(IMPEventList* list, IMPTimeInfo* time, IMPClientInfo* client, IMPClientServices* services)
    : m_list(list), m_time(time), m_client(client), m_services(services), m_mode(1) {
  Start();
}

CKadelCore::CKadelCore(IMPEventList* list, IMPTimeInfo* time, IMPClientInfo* client, IMPClientServices* services,
                       CKadelWrk* wrk, CKadelExp* exp)
    : m_wrk(wrk), m_exp(exp), m_list(list), m_time(time), m_client(client), m_services(services), m_mode(2),
      m_callerWrk(wrk), m_callerExp(exp) {
  Start();
}

CKadelCore::~CKadelCore() {
  if (m_mode == 2)
    DeleteBuffer(m_callerWrk, m_callerExp);
  else
    DeleteBuffer();
  DeletePartAssign();
  DeletePreference();
  DeleteManager();
  // The cache and the error list go with the last facade.
  CKadelCash::Detach();
  CKadelErr::Detach();
}

void CKadelCore::CreateBuffer(CKadelWrk* wrk, CKadelExp* exp) {
  if (!m_wrk || m_wrk != wrk) m_wrk = new CKadelWrk;
  if (!m_exp || m_exp != exp) m_exp = new CKadelExp;
  m_backup = new CKadelWrk;
  m_scratch = new CKadelExpBlk(nullptr, 0);
  m_midWrk = new CKadelWrk;
}

void CKadelCore::CreateBuffer() {
  m_wrk = new CKadelWrk;
  m_exp = new CKadelExp;
  m_backup = new CKadelWrk;
  m_scratch = new CKadelExpBlk(nullptr, 0);
  m_midWrk = new CKadelWrk;
}

void CKadelCore::DeleteBuffer(CKadelWrk* wrk, CKadelExp* exp) {
  if (m_wrk != wrk) delete m_wrk;
  if (m_exp != exp) delete m_exp;
  m_wrk = nullptr;
  m_exp = nullptr;
  DeleteBuffer();
}

void CKadelCore::DeleteBuffer() {
  delete m_wrk;
  delete m_backup;
  delete m_exp;
  delete m_scratch;
  delete m_midWrk;
  m_wrk = m_backup = m_midWrk = nullptr;
  m_exp = nullptr;
  m_scratch = nullptr;
}

void CKadelCore::CreatePartAssign() { m_pasn = new CKadelPasn(m_list, m_services); }

void CKadelCore::DeletePartAssign() {
  delete m_pasn;
  m_pasn = nullptr;
}

void CKadelCore::CreatePreference() { m_pref = new CKadelPref; }

void CKadelCore::DeletePreference() {
  delete m_pref;
  m_pref = nullptr;
}

void CKadelCore::CreateManager() {
  if (m_wrk && m_exp && m_scratch && m_pasn && m_midWrk) {
    // The expression reader numbers events through a rule container; the core has no rules of
    // its own, so it lends the loader an empty one.
    m_rul = new CKadelRul(m_wrk, m_list, m_time, m_client, m_services);
    m_loadMgr = new CKadelLoadMgr(m_wrk, m_exp, m_rul, m_scratch, m_pasn, m_midWrk);
    m_expMgr = new CKadelExpMgr(m_wrk, m_exp, m_scratch, m_pasn, m_midWrk);
  }
  if (m_midWrk) m_transMgr = new CKadelTransMgr(m_midWrk, m_list, m_services, m_pref);
  // The processing facade's editor manager, shared; the core neither makes nor deletes one.
  CKadelEditorUtil::GetEditorMgr(&m_editorMgr);
}

CKadelEditorMgr* CKadelCore::PeekEditorMgr() const {
  // Only while it is still the registered one: the facade that made it may be gone.
  CKadelEditorMgr* current = nullptr;
  CKadelEditorUtil::GetEditorMgr(&current);
  return current == m_editorMgr ? m_editorMgr : nullptr;
}

void CKadelCore::DeleteManager() {
  delete m_loadMgr;
  delete m_rul;
  m_rul = nullptr;
  delete m_expMgr;
  delete m_transMgr;
  m_loadMgr = nullptr;
  m_expMgr = nullptr;
  m_transMgr = nullptr;
}

// ---- host interfaces ----

void CKadelCore::SetCEditor(IMPEventList* list) {
  m_list = list;
  if (m_transMgr) m_transMgr->SetCEditor(list);
  if (CKadelEditorMgr* m = PeekEditorMgr()) m->SetCEditor(list);
  if (m_pasn) m_pasn->SetCEditor(list);
}

void CKadelCore::SetClientServices(IMPClientServices* services) {
  m_services = services;
  if (m_transMgr) m_transMgr->SetClientServices(services);
  if (CKadelEditorMgr* m = PeekEditorMgr()) m->SetClientServices(services);
  if (m_pasn) m_pasn->SetClientServices(services);
}

void CKadelCore::SetTimeInfo(IMPTimeInfo* time, IMPClientInfo* client) {
  m_time = time;
  m_client = client;
}

int CKadelCore::GetTimeInfo(IMPTimeInfo** time, IMPClientInfo** client) const {
  Put(client, m_client);
  return Put(time, m_time);
}
int CKadelCore::GetClientServices(IMPClientServices** out) const { return Put(out, m_services); }
int CKadelCore::GetCEditor(IMPEventList** out) const { return Put(out, m_list); }
int CKadelCore::GetPref(CKadelPref** out) const { return Put(out, m_pref); }
int CKadelCore::GetWrk(CKadelWrk** out) const { return out ? Put(out, m_wrk) : 0; }
int CKadelCore::GetExp(CKadelExp** out) const { return out ? Put(out, m_exp) : 0; }
int CKadelCore::GetMidWrk(CKadelWrk** out) const { return out ? Put(out, m_midWrk) : 0; }

// ---- selection, voice state and output positions ----

void CKadelCore::SetPosList(CKadelPosList* list) {
  if (m_transMgr) m_transMgr->CopyPosList(list);
  if (CKadelEditorMgr* m = PeekEditorMgr()) m->SetSelectBlkPosList(list);
}

int CKadelCore::GetPosList(CKadelPosList** out) { return Put(out, PeekPosList()); }
CKadelPosList* CKadelCore::PeekPosList() { return m_transMgr ? m_transMgr->GetPosListPtr() : nullptr; }

int CKadelCore::SetBlkPosList() {
  CKadelEditorMgr* editor = PeekEditorMgr();
  if (!editor) return 1;
  const int rc = editor->SetBlkPosList();
  if (rc == 0) SetVoiceState(1);
  return rc;
}

int CKadelCore::GetVoiceState() const {
  CKadelEditorMgr* editor = PeekEditorMgr();
  return editor ? editor->GetVoiceState() : 0;
}
void CKadelCore::SetVoiceState(int state) {
  if (CKadelEditorMgr* m = PeekEditorMgr()) m->SetVoiceState(state);
}
int CKadelCore::SetTrkSolo(DWORD trkNo, int on) { return m_transMgr ? m_transMgr->SetTrkSolo(trkNo, on) : 1; }
int CKadelCore::DelOutPos(POSITION trk, POSITION blk) { return m_transMgr ? m_transMgr->DelOutPos(trk, blk) : 1; }

// ---- queries ----

int CKadelCore::GetWrkTrkCount() { return TrkCount(m_wrk); }
int CKadelCore::GetWrkBlkCount(int trk) { return BlkCount(m_wrk, trk); }
DWORD CKadelCore::GetWrkTrkNo(int trk) { return TrkNo(m_wrk, trk); }
DWORD CKadelCore::GetWrkBlkNo(int trk, int blk) { return BlkNo(m_wrk, trk, blk); }
CKadelIntArray* CKadelCore::PeekWrkOutArray(DWORD no) { return m_wrk ? m_wrk->GetOutArray(no) : nullptr; }
int CKadelCore::GetWrkOutArray(DWORD no, CKadelIntArray** out) { return Put(out, PeekWrkOutArray(no)); }
int CKadelCore::MergeWrkBlk() { return m_wrk ? m_wrk->MergeBlk() : 1; }
int CKadelCore::RenumberWrk() { return m_wrk ? m_wrk->Renumber() : 1; }
int CKadelCore::SetFngrInfo(CStringList& lines) { return m_wrk ? m_wrk->SetFngrInfo(lines) : 1; }

int CKadelCore::GetMidTrkBlkPos(int trk, int blk, int* count, POSITION* trkPositions, POSITION* blkPositions) {
  return m_expMgr ? m_expMgr->GetMidTrkBlkPos(trk, blk, count, trkPositions, blkPositions) : 1;
}

void CKadelCore::GetMidBlk(int trk, int blk, CKadelWrkBlk** out) {
  if (!out) return;
  CKadelWrkTrk* t = m_midWrk && trk >= 0 ? m_midWrk->GetTrkAt(trk) : nullptr;
  *out = t && blk >= 0 ? t->GetBlkAt(blk) : nullptr;
}

int CKadelCore::GetMidEvntTime(DWORD meas, DWORD beat, DWORD tick, int64_t* time) {
  return m_midWrk ? m_midWrk->GetEvntTime(meas, beat, tick, time) : 1;
}

int CKadelCore::GetExpTrkCount() { return ExpTrkCount(m_exp); }
int CKadelCore::GetExpBlkCount(int trk) { return ExpBlkCount(m_exp, trk); }
unsigned long CKadelCore::GetExpTrkNo(int trk) { return ExpTrkNo(m_exp, trk); }
unsigned long CKadelCore::GetExpBlkNo(int trk, int blk) { return ExpBlkNo(m_exp, trk, blk); }
int CKadelCore::IsError() { return CKadelErr::IsError(); }

int CKadelCore::GetVersion(CString** out) {
  if (out && *out) **out = kVersion;
  return 1;
}
CString CKadelCore::GetVersion() { return kVersion; }

// ---- dumps ----

int CKadelCore::GetWrkStrList(int trk, int blk, CStringList& list, int, int option) {
  return m_expMgr ? ShowFailedDump(m_expMgr->GetWrkStrList(trk, blk, list, 0x7FFFFFFF, option), text::kProcWrkStrList)
                  : 0;
}
int CKadelCore::GetWrkStrList(CStringList& list, int, int option) {
  return m_expMgr ? ShowFailedDump(m_expMgr->GetWrkStrList(list, 0x7FFFFFFF, option), text::kProcWrkStrList) : 0;
}
int CKadelCore::GetMidStrList(int trk, int blk, CStringList& list) {
  return m_expMgr ? ShowFailedDump(m_expMgr->GetMidStrList(trk, blk, list), text::kCoreMidStrList) : 0;
}
int CKadelCore::GetMidStrList(CStringList& list) {
  return m_expMgr ? ShowFailedDump(m_expMgr->GetMidStrList(list), text::kCoreMidStrList) : 0;
}
int CKadelCore::GetExpStrList(int trk, int blk, CStringList& list) {
  return m_expMgr ? ShowFailedDump(m_expMgr->GetExpStrList(trk, blk, list), text::kProcExpStrList) : 0;
}
int CKadelCore::GetExpStrList(CStringList& list) {
  return m_expMgr ? ShowFailedDump(m_expMgr->GetExpStrList(list), text::kProcExpStrList) : 0;
}
int CKadelCore::GetErrStrList(CStringList& list) {
  return ShowFailedDump(CKadelErr::GetMsgStrList(list), text::kProcErrStrList, false);
}

// ---- preferences and part assignment ----

int CKadelCore::ResetPortName(CStringList* names, DWORD* ids, int count) {
  CKadelPrefSep* sep = m_pref ? m_pref->GetSep() : nullptr;
  if (!names || !ids || !sep) return 1;
  sep->SetPortList(names);
  sep->SetPortIDArray(ids, count);
  sep->UpdatePortInfo();
  return 0;
}

int CKadelCore::ResetPrefSep(CStringList* names, DWORD* ids, int count, DWORD* strPorts, DWORD* strChs) {
  CKadelPrefSep* sep = m_pref ? m_pref->GetSep() : nullptr;
  CKadelPrefSetting* settings = m_pref ? m_pref->GetSetting() : nullptr;
  CKadelEditorMgr* editor = PeekEditorMgr();
  if (!names || !ids || !strPorts || !strChs || !editor || !sep || !settings) return 1;
  sep->Initialize();
  sep->SetPortList(names);
  sep->SetPortIDArray(ids, count);
  sep->UpdatePortInfo();
  sep->SetGen(kStrings);
  const int mode = settings->GetInitSep();
  if (mode == 0) {
    for (BYTE i = 0; i < kStrings; ++i) {
      sep->SetPortID(i, strPorts[i]);
      sep->SetCh(i, strChs[i]);
    }
    return 0;
  }
  if (mode != 1 && mode != 2) return 1;
  sep->SetPortID(0, strPorts[0]);
  sep->SetCh(0, strChs[0]);
  DWORD curId = strPorts[0], curCh = strChs[0];
  const int portCount = names->GetCount();
  for (BYTE i = 1; i < sep->GetGen(); ++i) {
    DWORD port = CKadelEditorUtil::GetPortFromPortID(m_services, curId), ch = curCh;
    const int found = mode == 1 ? editor->GetEmptyPortCh2(sep, portCount, &port, &ch)
                                : editor->GetEmptyPortCh(sep, portCount, &port, &ch);
    if (found) {
      curId = CKadelEditorUtil::GetPortIDFromPort(m_services, port);
      curCh = ch;
      sep->SetPortID(i, curId);
      sep->SetCh(i, curCh);
    } else {
      sep->SetPortID(i, strPorts[i]);
      sep->SetCh(i, strChs[i]);
    }
  }
  return 0;
}

int CKadelCore::LayerDone() { return m_pasn ? m_pasn->IsLayer() : 0; }
int CKadelCore::PasnExp() { return m_loadMgr ? m_loadMgr->PasnExp() : 1; }

int CKadelCore::GetPasnData(int trk, int blk, CKadelPasnData** out) {
  if (out) *out = nullptr;
  CKadelWrkBlk* b = nullptr;
  GetMidBlk(trk, blk, &b);
  if (!m_pasn || !b) return 1;
  CKadelPasnData* data = nullptr;
  m_pasn->Get(b, &data);
  if (out) *out = data;
  return 0;
}

int CKadelCore::GetPasnCommon(CKadelPasnCommon** out) {
  if (out) *out = nullptr;
  if (!m_pasn) return 1;
  if (out) *out = m_pasn->GetCommonPtr();
  return 0;
}

int CKadelCore::ResetPasnData(DWORD portCount, DWORD port, DWORD ch, CKadelArrayCh* a1, CKadelArrayCh* a2,
                              CKadelArrayCh* a3, CKadelArrayCh* a4) {
  CKadelPrefSetting* settings = m_pref ? m_pref->GetSetting() : nullptr;
  if (!m_pasn || !settings) return 1;
  m_pasn->ReLinkWrkBlk(m_midWrk);
  const int count = static_cast<int>(portCount);
  switch (settings->GetInitSep()) {
    case 0:
      return m_pasn->ResetAll(port, ch);
    case 1:
    case 2: {
      const int d = a1 && a2 && a4 ? m_pasn->ResetSeqOrig(port, ch, a1, a2, a3, a4)
                                   : m_pasn->ResetSeqOrig(count, port, ch);
      return d | (a1 && a2 ? m_pasn->ResetSeqAll(port, ch, a1, a2, a3, a4) : m_pasn->ResetSeqAll(count, port, ch));
    }
    default:
      return 1;
  }
}

// ---- a conversion run ----

void CKadelCore::Clear() {
  if (m_wrk) m_wrk->Clear();
  if (m_backup) m_backup->Clear();
  if (m_exp) m_exp->Clear();
  if (m_scratch) m_scratch->Clear();
  if (m_midWrk) m_midWrk->Clear();
  if (m_pasn) m_pasn->Clear();
  if (CKadelEditorMgr* m = PeekEditorMgr()) m->Clear();
  if (m_transMgr) m_transMgr->Clear();
  CKadelCash::Clear();
  CKadelErr::Clear();
}

void CKadelCore::ClearMIDI() {
  if (m_scratch) m_scratch->Clear();
  if (m_midWrk) m_midWrk->Clear();
  if (m_pasn) m_pasn->Clear();
  if (m_transMgr) m_transMgr->Clear();
}

void CKadelCore::Clear2nd() {
  if (m_wrk) m_wrk->Clear();
  if (m_backup) m_backup->Clear();
  if (m_exp) m_exp->Clear();
  if (m_scratch) m_scratch->Clear();
  if (m_midWrk) m_midWrk->Clear();
  if (m_pasn) m_pasn->Clear();
  CKadelErr::Clear();
}

int CKadelCore::Load(CStringList& wrkText, CStringList& expText) {
  return Titled(m_loadMgr != nullptr, text::kProcLoadTitle, [&] {
    const int w = m_loadMgr->LoadWrk(wrkText);
    const int e = m_loadMgr->LoadExp(expText);
    const int c = m_loadMgr->CheckExp();
    return LastFailure({w, e, c});
  });
}

int CKadelCore::Load(const char* path) {
  return Titled(m_loadMgr != nullptr, text::kProcLoadTitle, [&] { return LoadDatFile(m_loadMgr, path); });
}

int CKadelCore::LoadExp(CStringList& expText) {
  if (!m_loadMgr) return 1;
  CKadelErr::DispErrDlg(1);
  return m_loadMgr->LoadExp(expText);
}

int CKadelCore::Save(const char* path) { return SaveDatFile(m_wrk, m_exp, path); }

int CKadelCore::Separate2(CKadelWrk* target, char mode, CKadelArrayCh* a1, CKadelArrayCh* a2) {
  if (!m_loadMgr || !m_pref || !target) return 1;
  return m_loadMgr->Separate(m_services, m_pref->GetSep(), m_pref->GetSetting(), target, mode, a1, a2);
}

int CKadelCore::Separate2(CKadelWrk* target) {
  if (!m_loadMgr || !m_pref || !target) return 1;
  return m_loadMgr->Separate(m_pref->GetSep(), m_pref->GetSetting(), target);
}

int CKadelCore::Separate2(CStringList& lines) {
  if (!m_loadMgr || !m_pref) return 1;
  return m_loadMgr->Separate(m_pref->GetSep(), m_pref->GetSetting(), lines);
}

int CKadelCore::BackupWrk(CKadelWrk* target) {
  if (!m_wrk || !target) return 1;
  target->Clear();
  *target = *m_wrk;
  return 0;
}

int CKadelCore::BackupWrk() { return m_backup ? BackupWrk(m_backup) : 1; }
int CKadelCore::RestoreProb(CKadelWrk* from) { return m_wrk && from ? m_wrk->RestoreProb(from) : 1; }
int CKadelCore::RestoreProb() { return RestoreProb(m_backup); }

int CKadelCore::Replace(CKadelWrk* wrk, CKadelExp* exp) {
  if (!wrk || !exp) return 1;
  // What the caller lent stays the caller's, even when it is replaced.
  if (m_wrk != wrk && m_wrk != m_callerWrk) delete m_wrk;
  if (m_exp != exp && m_exp != m_callerExp) delete m_exp;
  m_wrk = wrk;
  m_exp = exp;
  if (m_expMgr) {
    m_expMgr->SetWrk(wrk);
    m_expMgr->SetExp(exp);
  }
  if (m_rul) m_rul->SetWrk(wrk);
  if (!m_loadMgr) return 1;
  m_loadMgr->SetWrk(wrk);
  m_loadMgr->SetExp(exp);
  return m_loadMgr->CheckExp();
}

int CKadelCore::Copy() {
  return Titled(m_loadMgr != nullptr, text::kCoreCopyTitle, [&] {
    const int p = m_loadMgr->PasnExp();
    const int c = m_loadMgr->CopyWrk();
    const int a = m_loadMgr->AssignWrk();
    return LastFailure({p, c, a});
  });
}

int CKadelCore::Sort(CStringList& conditions) {
  return Titled(m_expMgr != nullptr, text::kCoreSortTitle, [&] { return m_expMgr->SortExp(conditions); });
}

int CKadelCore::ReLink() {
  return Titled(m_expMgr != nullptr, text::kCoreReLinkTitle, [&] { return m_expMgr->ReLinkExp(); });
}

int CKadelCore::Convert() {
  return Titled(m_expMgr != nullptr, text::kCoreConvertTitle, [&] {
    m_expMgr->SetProcDialog(m_view);
    return m_expMgr->ConvToWrk();
  });
}

int CKadelCore::ConvertCombine() {
  return Titled(m_expMgr != nullptr, text::kCoreCombineTitle, [&] { return m_expMgr->ConvToWrkCombine(); });
}

int CKadelCore::Convert2() {
  return Titled(m_expMgr != nullptr, text::kCoreConvert2Title, [&] { return m_expMgr->ConvToWrk2(); });
}

int CKadelCore::Convert3() {
  return Titled(m_expMgr != nullptr, text::kCoreConvert3Title, [&] { return m_expMgr->ConvToWrk3(); });
}

int CKadelCore::TransferRep(POSITION* ids, POSITION block, int* out) {
  return Titled(m_transMgr != nullptr, text::kCoreTransferTitle, [&] {
    if (const int r = m_transMgr->EditToWrk()) return r;
    return m_transMgr->ConvToCEditorRep(ids, block, out);
  });
}
