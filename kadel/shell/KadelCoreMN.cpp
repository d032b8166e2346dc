/*
 * Copies the plug-in document's settings into a core when built, then drives that core through
 * conversion runs that end with events written into the song. A run hands its modes to the editor
 * manager, puts work data and expressions into the core, separates them, and leaves RunPasses to
 * convert, assign channels and transfer. The core owns what Replace gives it and deletes what it
 * held before, so a pointer peeked from it must not be used after a Replace. Port names and
 * identifiers are read from the host again at each separation and layer step.
 */
#include "kadel/shell/KadelCoreMN.h"

#include <string>

#include "kadel/expr/KadelExp.h"
#include "kadel/expr/KadelExpUtil.h"
#include "kadel/shell/KadelCore.h"
#include "kadel/shell/KadelEditorMgr.h"
#include "kadel/shell/KadelEditorUtil.h"
#include "kadel/shell/KadelMessage.h"
#include "kadel/shell/KadelProc5Settings.h"
#include "kadel/shell/KadelProcView.h"
#include "kadel/shell/KadelUtil.h"
#include "kadel/work/KadelWrk.h"
#include "platform/com/Com.h"

namespace {
constexpr int kStrings = 6;
constexpr DWORD kNoPort = 0xFFFFFFFF;
constexpr DWORD kNoChannel = 0xFFFFFFFE;
}  // namespace

CKadelCoreMN::CKadelCoreMN(CKadelProc5Settings* doc, IMPEventList* list, IMPTimeInfo* time, IMPClientInfo* client,
                           IMPClientServices* services)
    : m_list(list), m_services(services), m_doc(doc) {
  m_core = new CKadelCore(list, time, client, services);
  CKadelPrefSetting* s = PeekSetting();
  if (!m_doc || !s) return;
  // These values stand wherever a document getter leaves its argument untouched.
  int renumber = 0, merge = 1, initSep = 1, combined = 0;
  CString loadPath, rulPath;
  m_doc->GetReNumberWrkEvnt(&renumber);
  m_doc->GetMergeWrkBlk(&merge);
  m_doc->GetInitialSeparateProcess(&initSep);
  m_doc->GetCombinateProcPanel(&combined);
  m_doc->GetLoadPath(&loadPath);
  m_doc->GetLoadRulPath(&rulPath);
  s->SetWrkReNum(renumber);
  s->SetWrkMerge(merge);
  s->SetWrkMstr(0);
  s->SetWrkTempo(1);
  s->SetInitSep(initSep);
  s->SetExiFile(0);
  s->SetTAD(combined);
  s->SetWrkPath(loadPath);
  s->SetExiPath("");
  s->SetDefBlkName("Phrasewise");
  s->SetExiFileName("");
  s->SetRulPath(rulPath);
  s->SetLibPath(CKadelProc5Settings::GetModuleFolder() + "Lib/");
}

// Only the core belongs to this object; the document, view and host interfaces are borrowed.
CKadelCoreMN::~CKadelCoreMN() { delete m_core; }

// Null without a core as well as without preferences, so callers that test this result need no
// separate test of m_core.
CKadelPrefSetting* CKadelCoreMN::PeekSetting() const {
  CKadelPref* pref = m_core ? m_core->PeekPref() : nullptr;
  return pref ? pref->GetSetting() : nullptr;
}

CKadelPrefSep* CKadelCoreMN::PeekSep() const {
  CKadelPref* pref = m_core ? m_core->PeekPref() : nullptr;
  return pref ? pref->GetSep() : nullptr;
}

int CKadelCoreMN::GetWrkReNum() {
  CKadelPrefSetting* s = PeekSetting();
  return s ? s->GetWrkReNum() : 1;
}

int CKadelCoreMN::GetWrkMerge() {
  CKadelPrefSetting* s = PeekSetting();
  return s ? s->GetWrkMerge() : 1;
}

void CKadelCoreMN::Clear() {
  if (m_core) m_core->Clear();
}
void CKadelCoreMN::ClearMIDI() {
  if (m_core) m_core->ClearMIDI();
}
void CKadelCoreMN::Clear2nd() {
  if (m_core) m_core->Clear2nd();
}

// ---- work data and expressions ----

void CKadelCoreMN::BackupWrkExp(CKadelWrk** wrk, CKadelExp** exp) {
  if (!wrk || !exp) return;
  *wrk = new CKadelWrk;
  *exp = new CKadelExp;
  if (!m_core) return;
  m_core->BackupWrk(*wrk);
  // CopyExp is given the new work data, not the core's, so BackupWrk has to fill it first.
  CKadelExpUtil::CopyExp(m_core->PeekExp(), *exp, *wrk);
}

void CKadelCoreMN::RestoreWrkExp(CKadelWrk* wrk, CKadelExp* exp) {
  if (!m_core || !wrk || !exp) return;
  // From here wrk and exp belong to the core, and the ones it held are deleted.
  m_core->Replace(wrk, exp);
  m_core->RestoreProb(wrk);
}

// Callers check m_core first. Merging comes before renumbering, so the numbers are given to the
// blocks as merged.
void CKadelCoreMN::MergeAndRenumber(int merge, int renumber) {
  if (merge) m_core->MergeWrkBlk();
  if (renumber) m_core->RenumberWrk();
}

void CKadelCoreMN::CopyWrkExp(CKadelWrk* wrk, CKadelExp* exp) {
  if (!m_core || !wrk || !exp) return;
  const int merge = GetWrkMerge();
  const int renumber = GetWrkReNum();
  auto* copy = new CKadelWrk;
  *copy = *wrk;
  auto* copyExp = new CKadelExp;
  CKadelExpUtil::CopyExp(exp, copyExp, copy);
  RestoreWrkExp(copy, copyExp);
  MergeAndRenumber(merge, renumber);
}

// ---- texts, ports and channels ----

void CKadelCoreMN::RemoveStrList(CStringList& list) {
  if (!list.IsEmpty()) list.RemoveAll();
}

int CKadelCoreMN::ResetStrList(CString& path, CStringList& list) {
  // Emptying first makes the answer depend on this file alone, not on lines left from an earlier
  // call.
  RemoveStrList(list);
  // The file as the settings name it, read the way every text file of the engine is.
  CKadelUtil::LoadStrFile(path, list);
  return list.IsEmpty() ? 0 : 1;
}

// Without services or names the outputs stay untouched, so callers set them beforehand. Names and
// identifiers are stored in the same order, so one index fits both. The host's memory is freed
// here, each name after its copy and then the entry array. The caller frees *ids with delete[];
// with no ports it is null and the count 0.
void CKadelCoreMN::GetPortName(CStringList* names, DWORD** ids, int* count) {
  if (!m_services || !names) return;
  names->RemoveAll();
  if (count) *count = 0;
  if (ids) *ids = nullptr;
  MPPORTLIST ports{};
  if (FAILED(m_services->GetPortList(TRUE, &ports))) return;
  const int n = ports.entries ? static_cast<int>(ports.count) : 0;
  DWORD* table = n > 0 ? new DWORD[static_cast<size_t>(n)] : nullptr;
  for (int i = 0; i < n; ++i) {
    CString name = CKadelUtil::GetMultiByteString(ports.entries[i].name);
    if (name == "NO PORT") name = "---";
    names->AddTail(name);
    table[i] = ports.entries[i].port;
    CoTaskMemFree(ports.entries[i].name);
  }
  CoTaskMemFree(ports.entries);
  if (count) *count = n;
  if (ids)
    *ids = table;
  else
    delete[] table;
}

// Fills the entries without gaps: with tracks numbered 0, 1 and 2, track 1 goes to entry 0 and
// track 2 to entry 1. Entries past the last track keep the caller's values, which is why the
// callers zero both arrays.
void CKadelCoreMN::GetPortChNo(DWORD* ports, DWORD* chs) {
  CKadelWrk* wrk = m_core ? m_core->PeekWrk() : nullptr;
  if (!m_list || !m_services || !wrk || !ports || !chs) return;
  int i = 0;
  for (POSITION p = wrk->GetHeadPos(); p && i < kStrings;) {
    CKadelWrkTrk* t = wrk->GetNext(p);
    if (!t || t->GetTrkNo() == 0) continue;
    ports[i] = t->GetPort() == kNoPort ? kNoPort : CKadelEditorUtil::GetPortIDFromPort(m_services, t->GetPort());
    chs[i] = t->GetCh();
    ++i;
  }
}

void CKadelCoreMN::ResetPrefSep(CStringList* names, DWORD** ids, int* count) {
  if (!m_core || !names) return;
  DWORD ports[kStrings] = {}, chs[kStrings] = {};
  GetPortName(names, ids, count);
  GetPortChNo(ports, chs);
  m_core->ResetPrefSep(names, ids ? *ids : nullptr, count ? *count : 0, ports, chs);
}

int CKadelCoreMN::ResetPortName() {
  if (!m_core) return 0;
  CStringList names;
  DWORD* ids = nullptr;
  int count = 0;
  GetPortName(&names, &ids, &count);
  m_core->ResetPortName(&names, ids, count);
  delete[] ids;
  return count;
}

// ---- separation and part assignment ----

void CKadelCoreMN::Separate2() { SeparateInto(false, 0, nullptr, nullptr); }
void CKadelCoreMN::Separate2(char mode, CKadelArrayCh* a1, CKadelArrayCh* a2) { SeparateInto(true, mode, a1, a2); }

void CKadelCoreMN::SeparateInto(bool withChannels, char mode, CKadelArrayCh* a1, CKadelArrayCh* a2) {
  if (!m_list || !m_core) return;
  CStringList names;
  DWORD* ids = nullptr;
  int count = 0;
  auto* wrk = new CKadelWrk;
  auto* exp = new CKadelExp;
  ResetPrefSep(&names, &ids, &count);
  if (PeekSep()) {
    const int voice = m_core->GetVoiceState();
    // The backup has to be made before Replace deletes the old work data, since RestoreProb takes
    // the probabilities from it.
    m_core->BackupWrk();
    if (withChannels)
      m_core->Separate2(wrk, mode, a1, a2);
    else
      m_core->Separate2(wrk);
    // PeekExp returns the core's own expressions, which Replace deletes, so they must be copied
    // first. After Replace wrk and exp belong to the core; only the other branch deletes them.
    CKadelExpUtil::CopyExp(m_core->PeekExp(), exp, wrk);
    m_core->Replace(wrk, exp);
    m_core->RestoreProb();
    if (voice) m_core->SetBlkPosList();
  } else {
    delete wrk;
    delete exp;
  }
  delete[] ids;
}

void CKadelCoreMN::SetLayer() {
  if (!m_core) return;
  const DWORD count = static_cast<BYTE>(ResetPortName());
  DWORD ports[kStrings] = {}, chs[kStrings] = {};
  GetPortChNo(ports, chs);
  // The assignment stores port numbers, so the first track's port identifier is turned back
  // into its number.
  const DWORD port = ports[0] == kNoPort ? kNoPort : CKadelEditorUtil::GetPortFromPortID(m_services, ports[0]);
  m_core->ResetPasnData(count, port, chs[0], nullptr, nullptr, nullptr, nullptr);
  if (m_view) m_view->ShowChannelDialog(m_core, nullptr);
}

void CKadelCoreMN::SetLayer(CKadelArrayCh* a1, CKadelArrayCh* a2, CKadelArrayCh* a3) {
  if (!m_core) return;
  CKadelArrayCh taken;
  DWORD chs[kStrings], ports[kStrings];
  // With a1 null or empty these markers are what reaches ResetPasnData, so a missing pair differs
  // from port 0, channel 0.
  for (int i = 0; i < kStrings; ++i) {
    chs[i] = kNoChannel;
    ports[i] = kNoPort;
  }
  const DWORD count = static_cast<BYTE>(ResetPortName());
  const int entries = a1 ? a1->GetOrigiChNum() : 0;
  for (int j = 0; j < entries && j < kStrings; ++j) {
    // A key holds the channel in its low byte and the port in the next one: 0x0203 gives channel 3
    // and port 2. Higher bits are dropped.
    const DWORD key = static_cast<DWORD>(a1->GetOrigiCh(j));
    chs[j] = key & 0xFF;
    ports[j] = (key >> 8) & 0xFF;
  }
  const int r = m_core->ResetPasnData(count, ports[0], chs[0], a1, a2, a3, &taken);
  if (r) zep::kadel::ShowMessage(zep::kadel::kMsgAssignFailed, zep::kadel::kMsgCaption, zep::kadel::kMessageWarning);
  // The song is let go while a dialog may be open.
  if (CKadelEditorMgr* editor = m_core->PeekEditorMgr()) editor->DeleteMpLock();
  CKadelPrefSetting* s = PeekSetting();
  // With a view set, the dialog opens either because the TAD setting is on or because the
  // assignment failed, whatever the setting.
  if (((s && s->GetTAD()) || r) && m_view) m_view->ShowChannelDialog(m_core, a3);
}

void CKadelCoreMN::ReadDat(CString* path) {
  if (!path || !PeekSetting()) return;
  const int merge = GetWrkMerge();
  const int renumber = GetWrkReNum();
  m_core->Clear();
  m_core->Load(path->str().c_str());
  MergeAndRenumber(merge, renumber);
}

// ---- the whole run ----

bool CKadelCoreMN::StartRun(char transMode, char selMode, DWORD firstNoteOnTime) {
  // Both runs call this before they touch any work data, so without an editor manager they end
  // with 1 and the core's data stays as it was.
  CKadelEditorMgr* editor = m_core ? m_core->PeekEditorMgr() : nullptr;
  if (!editor) return false;
  editor->SetTransMode(static_cast<BYTE>(transMode));
  editor->SetSelMode(static_cast<BYTE>(selMode));
  editor->SetFirstNoteOnTime(static_cast<int64_t>(firstNoteOnTime));
  return true;
}

// Both callers have tested PeekSetting, so s is not null here. ResetPasnData works on the tracks
// of the output work data, so SetLayer has to come after the passes and before TransferRep writes
// that data into the song. Only the transfer's result is returned.
int CKadelCoreMN::RunPasses(POSITION* ids, POSITION block, int* out, CKadelArrayCh* a1, CKadelArrayCh* a2,
                            CKadelArrayCh* a3) {
  CKadelPrefSetting* s = PeekSetting();
  const int sortFile = s->GetExiFile();
  m_core->Copy();
  if (sortFile) {
    CStringList conditions;
    CString name = s->GetExiFileName();
    ResetStrList(name, conditions);
    m_core->Sort(conditions);
  } else {
    m_core->ReLink();
  }
  // Every pass runs; their failures are in the error list under their titles.
  m_core->Convert();
  m_core->ConvertCombine();
  m_core->Convert2();
  m_core->Convert3();
  SetLayer(a1, a2, a3);
  return m_core->TransferRep(ids, block, out);
}

int CKadelCoreMN::ConvertRep(CKadelWrk* wrk, CKadelExp* exp, POSITION* ids, POSITION block, int* out, char transMode,
                             char selMode, DWORD firstNoteOnTime, CKadelArrayCh* a1, CKadelArrayCh* a2,
                             CKadelArrayCh* a3) {
  if (!StartRun(transMode, selMode, firstNoteOnTime)) return 1;
  m_core->SetProcDialog(m_view);
  if (!PeekSetting() || !wrk || !exp) return 1;
  CopyWrkExp(wrk, exp);
  Separate2(transMode, a1, a3);
  return RunPasses(ids, block, out, a1, a2, a3);
}

int CKadelCoreMN::ConvertRep(CString* path, POSITION* ids, int* out, char transMode, char selMode,
                             DWORD firstNoteOnTime, CKadelArrayCh* a1, CKadelArrayCh* a2, CKadelArrayCh* a3) {
  if (!StartRun(transMode, selMode, firstNoteOnTime)) return 1;
  if (!PeekSetting() || !path) return 1;
  ReadDat(path);
  CKadelWrk* savedWrk = nullptr;
  CKadelExp* savedExp = nullptr;
  // The copies are taken after loading, merging and renumbering but before Separate2 replaces the
  // core's data; later they would hold the separated tracks instead of the file's.
  BackupWrkExp(&savedWrk, &savedExp);
  Separate2(transMode, a1, a3);
  const int rc = RunPasses(ids, nullptr, out, a1, a2, a3);
  // The core goes back to the data as the file gave it.
  RestoreWrkExp(savedWrk, savedExp);
  return rc;
}
