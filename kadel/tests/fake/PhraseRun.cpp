/*
 * Runs one phrase conversion from start to finish without the plug-in window, using two facades
 * made over the same host interfaces. The first Run reads the song and keeps a copy of the work
 * data, and later runs restore that copy instead of reading the song again. Both paths then load
 * the rules, create expressions, pass them through their text form and hand the result to the
 * engine for writing. The view, the preferences and the editor manager are installed as global
 * context first, because the code called later finds them there. The editor lock is held from
 * before the song is read until after the write-back.
 */
#include "kadel/tests/fake/PhraseRun.h"

#include "kadel/expr/KadelExp.h"
#include "kadel/shell/KadelEditorMgr.h"
#include "kadel/shell/KadelEditorUtil.h"
#include "kadel/shell/KadelTimeMgr.h"
#include "kadel/shell/KadelUtil.h"

namespace zep::kadel::test {

PhraseRun::PhraseRun(IMPEventList* list, IMPTimeInfo* time, IMPClientInfo* client, IMPClientServices* services,
                     CKadelProc5Settings* settings, TestView* view)
    : m_list(list), m_services(services), m_view(view) {
  m_proc = std::make_unique<CKadelProc>(list, time, client, services);
  m_view->proc = m_proc.get();
  m_core = std::make_unique<CKadelCoreMN>(settings, list, time, client, services);
}

PhraseRun::~PhraseRun() {
  // A driver made after this one may have taken the view over; it keeps it.
  if (m_view->proc == m_proc.get()) m_view->proc = nullptr;
  // Released in the reverse order of their construction, after the view has let go of the facade.
  m_core.reset();
  m_proc.reset();
  CKadelEditorUtil::ClearPosList(&m_positions);
}

// Returns -1 if the lock is refused, -2 if the song can't be read and -3 if the restored data
// isn't accepted; otherwise the result is that of ConvertRep.
int PhraseRun::Run(const std::string& rules, DWORD seed) {
  CKadelEditorUtil::SetView(m_view);
  CKadelEditorUtil::SetPref(m_proc->PeekPref());
  CKadelEditorMgr* editor = m_proc->PeekEditorMgr();
  CKadelEditorUtil::SetEditorMgr(editor);
  editor->SetClientBeatMul(2);
  // This return skips the cleanup at the end, as there is no lock to release; the first-run flag
  // stays as it was.
  if (FAILED(editor->CreateMpLock(0))) return -1;
  // The steps sit in a lambda so that an early return still reaches the cleanup and the unlock
  // below.
  const int rc = [&] {
    if (m_proc->GetIsFirst()) {
      CKadelEditorUtil::SetOutTrkBlkID(nullptr, nullptr);
      CKadelEditorUtil::ClearOutEvntList();
      if (!BuildWorkData()) return -2;
      m_saved.Clear();
      // Copied before any rule has run, so a repeat doesn't build on the results of an earlier
      // run.
      m_saved = *m_proc->PeekWrk();
    } else {
      m_proc->PeekWrk()->Clear();
      *m_proc->PeekWrk() = m_saved;
      if (m_proc->Replace(m_proc->PeekWrk(), new CKadelExp)) return -3;
      m_core->Clear2nd();
    }
    CKadelTimeMgr* ranges = m_proc->PeekTimeMgr();
    ranges->Clear();
    ranges->Set(0, 0, m_proc->PeekWrk()->GetEndTime(), 0, "");
    ranges->Devide();
    CStringList* text = nullptr;
    ranges->TimeInfo(0)->GetStrRulList(&text);
    // A rule line counts once its newline is found: "A\nB\n" adds A and B, while "A\nB" adds A
    // alone.
    for (size_t start = 0, end; (end = rules.find('\n', start)) != std::string::npos; start = end + 1)
      text->AddTail(CString(rules.substr(start, end - start).c_str()));
    m_proc->LoadRul(0);
    // Seeded right before the creation step, so that the seed applies to the choices made there.
    CKadelUtil::InitRand(seed);
    m_proc->CreateAll();
    m_texts.RemoveAll();
    m_proc->OutExpStrList(m_texts);
    if (!m_texts.IsEmpty()) m_proc->LoadExp(m_texts);
    return WriteBack();
  }();
  m_proc->ClearAfterMidiCreate();
  m_proc->SetIsFirst(0);
  editor->DeleteMpLock();
  return rc;
}

// The selected blocks of the song's tracks, as the host lists them.
bool PhraseRun::BuildWorkData() {
  CKadelEditorUtil::ClearPosList(&m_positions);
  MPOBJECTID ids{};
  POSITION nextTrack = nullptr;
  _MPTRACKINFO t{};
  if (FAILED(m_list->GetFirst(&ids, MPLEVEL_TRACK, &t, &nextTrack, MPFILTER_ALLTYPES))) return false;
  while (ids.track) {
    // Just the ids are needed, so what the record holds is freed before GetNext fills it again.
    CKadelEditorUtil::FreeMemTrk(t);
    MPOBJECTID b{ids.track, nullptr, nullptr};
    POSITION nextBlock = nullptr;
    _MPBLOCKINFO rec{};
    if (FAILED(m_list->GetFirst(&b, MPLEVEL_BLOCK, &rec, &nextBlock, MPFILTER_ALLTYPES))) return false;
    while (b.block) {
      CKadelEditorUtil::FreeMemBlk(rec);
      if (rec.flags & 4) m_positions.AddTail(new CKadelPos(ids.track, b.block, nullptr));
      // A failing GetNext ends the walk and keeps the blocks found so far, whereas a failing
      // GetFirst fails the whole build.
      if (!nextBlock || FAILED(m_list->GetNext(&b, MPLEVEL_BLOCK, &rec, &nextBlock, MPFILTER_ALLTYPES))) break;
    }
    if (!nextTrack || FAILED(m_list->GetNext(&ids, MPLEVEL_TRACK, &t, &nextTrack, MPFILTER_ALLTYPES))) break;
  }
  m_proc->SetSelMode(0);
  m_proc->PeekEditorMgr()->SetSelMode(0);
  // SetPosList, ConvWrk_ch and Replace report failure with a nonzero value, the opposite of this
  // method's own result.
  if (m_proc->SetPosList(m_list, m_services, &m_positions)) return false;
  m_proc->SetBlkPosList();
  auto* wrk = new CKadelWrk;
  CKadelPrefSetting* s = m_proc->PeekPref()->GetSetting();
  if (CKadelEditorUtil::ConvWrk_ch(m_list, m_services, m_proc->PeekEditorMgr()->GetSelectPosList(),
                                   s->GetWrkMstrConv(), s->GetWrkVceOutput(), s->GetVeloMusi(), s->GetVeloLimit(),
                                   s->GetVelo(), wrk)) {
    // The work data hasn't been handed to the facade yet, so it is deleted here.
    delete wrk;
    return false;
  }
  auto* exp = new CKadelExp;
  CKadelEditorUtil::CreExpFromWrk(wrk, exp);
  if (m_proc->Replace(wrk, exp)) return false;
  m_proc->MergeWrkBlk();
  m_proc->PeekEditorMgr()->SearchVceSet(m_proc->PeekWrk());
  return true;
}

int PhraseRun::WriteBack() {
  m_proc->SetTransMode(0);
  m_core->SetProcDialog(m_view);
  m_proc->PeekTimeMgr()->MergeWrk(1);
  POSITION tracks[6] = {};
  int numbers[6] = {};
  m_proc->GetSelTrk(tracks, numbers);
  CKadelEditorMgr* editor = m_proc->PeekEditorMgr();
  return m_core->ConvertRep(m_proc->PeekWrk(), m_proc->PeekExp(), tracks, nullptr, numbers, 0, 0,
                            static_cast<DWORD>(editor->GetFirstNoteOnTime()), editor->GetOrigiArrayCh(),
                            editor->GetUsedArrayCh(), editor->GetClientArrayCh());
}

std::vector<std::string> PhraseRun::Texts() const {
  std::vector<std::string> v;
  for (POSITION p = m_texts.GetHeadPosition(); p;) v.push_back(m_texts.GetNext(p).str());
  return v;
}

}  // namespace zep::kadel::test
