// Edit > Effect: an engine effect or a scanned VST effect run offline over the selected audio
// blocks. Its dialog renders every selected block into a new file; OK points the blocks at them
// in one undoable edit, Cancel deletes the first result, which an audition may still hold for a
// moment.
#include <algorithm>
#include <chrono>
#include <cstring>
#include <thread>

#include "interfaces/PlugScan.h"
#include "main/dialogs/vst/VstEffectDlg.h"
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

// Retried while an audition may still hold the file; a render never made is not waited for.
void DeleteWithRetries(const std::string& path) {
  for (int i = 0; i < 10 && !DeleteFileA(path.c_str()) && GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES; ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
}

// The first selected block is the one the dialog auditions, 3 s of it at most.
template <class Job>
void TakeFirstBlock(Job* job, const zep::transport::AudioJob& first) {
  job->sourcePath = first.sourcePath;
  job->startTime = first.regionStart;
  job->endTime = first.regionEnd;
  job->outputPath = first.newPath;
  job->auditionMs = 3000;
}

// OK: the renders replace the blocks' audio in one step named after the effect; otherwise the
// first render goes.
void Conclude(INT_PTR answer, zep::transport::AudioJobList& list, const std::string& name, const std::string& firstOutput) {
  if (answer == IDOK) list.Apply(name.c_str());
  else DeleteWithRetries(firstOutput);
}

std::vector<DmoRenderEvent> RenderList(const zep::transport::AudioJobList& list) {
  std::vector<DmoRenderEvent> events;
  for (const zep::transport::AudioJob& j : list.Jobs()) events.push_back({j.sourcePath, j.regionStart, j.regionEnd, j.newPath});
  return events;
}

std::string TakeWide(WCHAR* text) {
  std::string s = text ? zep::FromUtf16(text) : std::string();
  CoTaskMemFree(text);
  return s;
}

// The scanner's VST effect n: its name, channel flags and module file (its folder, "/", its path
// inside the folder); false when the scanner has no such entry.
bool ScannedVst(IPlugScan* scan, LONG n, std::string* name, DWORD* flags, std::string* path) {
  tagAUDIOPLUGINFO info{};
  if (!scan || FAILED(scan->GetPlugInfo(PLUGSCAN_VST_EFFECT, n, &info, PLUGINFO_NAME | PLUGINFO_PATH))) return false;
  *name = TakeWide(info.name);
  *flags = info.flags;
  std::string file = TakeWide(info.vst.path);
  std::replace(file.begin(), file.end(), '\\', '/');
  WCHAR* folderText = nullptr;
  if (FAILED(scan->GetVstFolder(info.vst.folder, &folderText))) return false;
  std::string folder = TakeWide(folderText);
  if (!folder.empty() && folder.back() != '/') folder += '/';
  *path = folder + file;
  return true;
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
  TakeFirstBlock(&job, *first);
  job.targetRate = static_cast<int32_t>(song->GetSampleRate());
  job.resampleMode = 1;
  const std::vector<DmoRenderEvent> events = RenderList(list);
  CDmoEffectDlg dlg(job, &events, FALSE, this);
  Conclude(dlg.DoModal(), list, job.effectName, job.outputPath);
}

void CMainFrame::OnVstEffect(UINT id) {
  CBrevanoApp* app = GetBrevanoApp();
  CBrevanoDoc* song = GetSong();
  if (!app || !song) return;
  zep::transport::AudioJobList list(song);
  const zep::transport::AudioJob* first = list.Build(nullptr);
  if (!first) return;
  VstEffectJob job;
  DWORD flags = 0;
  if (!ScannedVst(app->GetPlugScan(), static_cast<LONG>(id - ID_VST_FIRST), &job.effectName, &flags, &job.modulePath)) {
    AfxMessageBox(IDS_COMMAND_FAILED, MB_OK | MB_ICONEXCLAMATION);
    return;
  }
  TakeFirstBlock(&job, *first);
  job.sampleRate = static_cast<int32_t>(song->GetSampleRate());
  const std::vector<DmoRenderEvent> events = RenderList(list);
  CVstEffectDlg dlg(job, &events, this);
  Conclude(RunVstEffectDlg(dlg), list, job.effectName, job.outputPath);
}

void CMainFrame::OnUpdateVstEffect(CCmdUI* ui) {
  CBrevanoApp* app = GetBrevanoApp();
  CBrevanoDoc* song = GetSong();
  int kinds = 0;
  if (song) zep::transport::AudioJobList(song).Build(&kinds);
  std::string name, path;
  DWORD flags = 0;
  const bool known = app && ScannedVst(app->GetPlugScan(), static_cast<LONG>(ui->m_nID - ID_VST_FIRST), &name, &flags, &path);
  ui->Enable(known && EffectTakes(flags, kinds));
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
