// Edit > Effect: an engine effect run offline over the selected audio blocks. Its dialog renders
// every selected block into a new file; OK points the blocks at them in one undoable edit, Cancel
// deletes the first result, which an audition may still hold for a moment.
#include <chrono>
#include <cstring>
#include <thread>

#include "main/host/dmo/DmoEffectDlg.h"
#include "main/shell/BrevanoApp.h"
#include "main/shell/MainFrame.h"
#include "main/shell/PluginMenus.h"
#include "main/transport/AudioJobs.h"
#include "platform/afx/ui/App.h"
#include "platform/com/Com.h"
#include "platform/win32/File.h"
#include "platform/win32/CodePage.h"

namespace {
constexpr UINT IDS_COMMAND_FAILED = 61705;

// The selection's channel kinds as an effect takes them: 1 mono, 2 stereo, 3 both.
bool EffectTakes(DWORD effectFlags, int kinds) {
  switch (kinds) {
    case 1: return (effectFlags & 0x1) != 0;
    case 2: return (effectFlags & 0x8) != 0;
    case 3: return (effectFlags & 0x9) == 0x9;
    default: return false;
  }
}

void DeleteWithRetries(const std::string& path) {
  for (int i = 0; i < 10 && !DeleteFileA(path.c_str()); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(100));
}
}  // namespace

void CMainFrame::OnEffect(UINT id) {
  CBrevanoApp* app = GetBrevanoApp();
  CBrevanoDoc* song = GetSong();
  if (!app || !song) return;
  zep::transport::AudioJobList list(song);
  const zep::transport::AudioJob* first = list.Build(nullptr);
  if (!first) return;
  MPEFFECTINFO info{};
  if (FAILED(app->GetEffectInfo(static_cast<int>(id - ID_EFFECT_FIRST), &info, 1))) {
    AfxMessageBox(IDS_COMMAND_FAILED, MB_OK | MB_ICONEXCLAMATION);
    return;
  }
  DmoRenderJob job;
  std::memcpy(&job.effectClsid, info.values, sizeof job.effectClsid);
  job.effectFlags = info.fifth;
  job.effectName = info.name ? zep::FromUtf16(info.name) : std::string();
  CoTaskMemFree(info.name);
  job.sourcePath = first->sourcePath;
  job.startTime = first->regionStart;
  job.endTime = first->regionEnd;
  job.outputPath = first->newPath;
  job.auditionMs = 3000;
  job.targetRate = static_cast<int32_t>(song->GetSampleRate());
  job.resampleMode = 1;
  std::vector<DmoRenderEvent> events;
  for (const zep::transport::AudioJob& j : list.Jobs()) events.push_back({j.sourcePath, j.regionStart, j.regionEnd, j.newPath});
  CDmoEffectDlg dlg(job, &events, FALSE, this);
  if (dlg.DoModal() == IDOK) list.Apply(job.effectName.c_str());
  else DeleteWithRetries(job.outputPath);
}

CMenu* CMainFrame::BuildContextMenu() {
  constexpr UINT IDR_BLOCK_MENU = 150, IDS_EFFECT_MENU = 33120, IDS_MIDI_JOB_MENU = 32857, IDS_AUDIO_JOB_MENU = 32959;
  constexpr int kViewItem = 7;
  m_contextMenu.DestroyMenu();
  if (!m_contextMenu.LoadMenu(IDR_BLOCK_MENU)) return nullptr;
  CMenu* first = m_contextMenu.GetSubMenu(0);
  if (!first) return nullptr;
  constexpr UINT kViewPlaceholder = 33112;
  if (CMenu* view = first->GetSubMenu(kViewItem)) {
    if (view->GetMenuItemCount() > 0 && view->GetMenuItemID(0) == kViewPlaceholder) view->DeleteMenu(0, MF_BYPOSITION);
    BuildPluginMenu(view, true, 0, 0);
  }
  const struct {
    UINT text;
    DWORD typeBit;
    UINT firstId, lastId;
  } jobs[] = {{IDS_MIDI_JOB_MENU, 0x40, ID_MIDI_JOB_FIRST, ID_MIDI_JOB_LAST},
              {IDS_AUDIO_JOB_MENU, 0x20, ID_AUDIO_JOB_FIRST, ID_AUDIO_JOB_LAST}};
  CString text;
  for (const auto& job : jobs) {
    CMenu popup;
    popup.CreatePopupMenu();
    AppendJobItems(&popup, job.typeBit, job.firstId, job.lastId);
    text.LoadString(job.text);
    first->AppendMenu(MF_POPUP, reinterpret_cast<UINT_PTR>(popup.Detach()), text);
  }
  CMenu effects;
  effects.CreatePopupMenu();
  FillEffectMenu(&effects);
  text.LoadString(IDS_EFFECT_MENU);
  first->AppendMenu(MF_POPUP, reinterpret_cast<UINT_PTR>(effects.Detach()), text);
  return &m_contextMenu;
}

void CMainFrame::OnUpdateEffect(CCmdUI* ui) {
  CBrevanoApp* app = GetBrevanoApp();
  CBrevanoDoc* song = GetSong();
  int kinds = 0;
  if (song) zep::transport::AudioJobList(song).Build(&kinds);
  MPEFFECTINFO info{};
  const bool known = app && SUCCEEDED(app->GetEffectInfo(static_cast<int>(ui->m_nID - ID_EFFECT_FIRST), &info, 0));
  ui->Enable(known && EffectTakes(info.fifth, kinds));
}
