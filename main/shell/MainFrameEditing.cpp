// The editing dialogs as the main frame opens them on its song: the measure dialog, History,
// Move Block, the block and track property pages and Import Audio.
#include "main/dialogs/audio/ImportWaveDlg.h"
#include "main/dialogs/editing/HistoryDlg.h"
#include "main/dialogs/editing/MeasureDlg.h"
#include "main/dialogs/editing/MoveBlockDlg.h"
#include "main/shell/BlockPropertySheet.h"
#include "main/shell/BrevanoApp.h"
#include "main/shell/MainFrame.h"
#include "main/appstate/SongEdit.h"
#include "main/shell/SongEditingLink.h"
#include "main/shell/TrackPropertyPage.h"
#include "main/song/BrevanoDoc.h"
#include "main/trackwin/BlkDoc.h"
#include "main/trackwin/BlockCommands.h"
#include "main/trackwin/TrkBlkView.h"
#include "main/trackwin/TrkParamView.h"
#include "platform/afx/ui/App.h"

void CMainFrame::OnMeasureDialog(UINT id) {
  CBrevanoDoc* song = GetSong();
  if (!song) return;
  CSongEditingLink link(song);
  RunMeasureDlg(&link, id == 32805, this);
}

void CMainFrame::OnHistory() {
  CBrevanoDoc* song = GetSong();
  if (!song) return;
  CSongEditingLink link(song);
  RunHistoryDlg(&link, this);
}

void CMainFrame::OnUpdateHistory(CCmdUI* ui) {
  CBrevanoDoc* song = GetSong();
  BOOL enable = FALSE;
  if (song) {
    CSongEdit read(song, 0);
    enable = read.IsOpen() && song->GetUndoStepCount() > 0 && !(song->GetTransportFlags() & MPTRANSPORT_RECORD);
  }
  ui->Enable(enable);
}

void CMainFrame::OnMoveBlock() {
  CBrevanoDoc* song = GetSong();
  if (!song) return;
  CSongEditingLink link(song);
  int mode = 0, value = 0;
  if (RunMoveBlockDlg(&link, this, &mode, &value) != IDOK) return;
  CWaitCursor wait;
  CBlockCommand(song).MoveBlocks(mode == 1, value, song->GetTimebase());
}

bool CMainFrame::ChoosePropertyBlock(POSITION* track, POSITION* block) {
  CBrevanoDoc* song = GetSong();
  if (!song) return false;
  CSongEdit read(song, 0);
  if (!read.IsOpen()) return false;
  int start = 0;
  DWORD number = 0;
  bool chosen = false;
  // The earliest block, on the topmost track among equals, in the song's selection order.
  for (POSITION p = song->GetFirstSelectedBlockPosition(); p;) {
    POSITION t = nullptr, b = nullptr;
    song->GetNextSelectedBlock(&p, &t, &b);
    BlockData bd;
    TrackData td;
    if (!song->GetBlockData(t, b, &bd) || !song->GetTrackData(t, &td)) continue;
    if (chosen && (bd.start > start || td.number > number)) continue;
    *track = t;
    *block = b;
    start = bd.start;
    number = td.number;
    chosen = true;
  }
  return chosen;
}

void CMainFrame::OnBlockProperties() {
  POSITION track = nullptr, block = nullptr;
  auto* view = dynamic_cast<CTrkBlkView*>(m_wndSplitter.m_hWnd ? m_wndSplitter.GetPane(0, 1) : nullptr);
  CBlkDoc* doc = view ? view->GetBlockDocument() : nullptr;
  if (!doc || !ChoosePropertyBlock(&track, &block)) return;
  RunBlockPropertySheet(this, doc, track, block);
}

void CMainFrame::OnTrackProperties() {
  CBrevanoDoc* song = GetSong();
  POSITION track = song ? song->GetCurrentTrack() : nullptr;
  if (!track) return;
  // The page names the voice as the information pane does, from the same remembered names.
  auto* params = dynamic_cast<CTrkParamView*>(m_wndSplitter.m_hWnd ? m_wndSplitter.GetPane(0, 0) : nullptr);
  CTrkInfoPane* info = params ? params->InfoPane() : nullptr;
  RunTrackPropertySheet(this, song, track, info ? &info->GetVoiceItem() : nullptr);
  // A voice chosen on the page is sent, not stored: nothing else repaints the names.
  if (params) params->InvalidateAll();
}

void CMainFrame::OnImportAudio() {
  auto* view = dynamic_cast<CTrkBlkView*>(m_wndSplitter.m_hWnd ? m_wndSplitter.GetPane(0, 1) : nullptr);
  if (!view) return;
  const std::string file = ChooseImportAudioFile();
  if (file.empty()) return;
  UpdateWindow();
  view->ImportAudio({file}, -1, nullptr);
}

namespace {
// The import dialog's audition through the application.
class CAppImportAudition : public IImportAudition {
 public:
  explicit CAppImportAudition(CBrevanoApp* app) : m_app(app) {}
  BOOL StartPreview(const char* path) override { return m_app->StartPreview(path, 0); }
  void StopPreview() override { m_app->StopPreview(); }
  BOOL IsPreviewPlaying() override { return m_app->IsPreviewPlaying(); }
  int GetAudioMode() override { return m_app->GetAudioMode(); }
  void ToggleAudioMode(int bits) override { m_app->ToggleAudioMode(bits); }

 private:
  CBrevanoApp* m_app;
};
}  // namespace

std::string CMainFrame::ChooseImportAudioFile() {
  CBrevanoApp* app = GetBrevanoApp();
  if (!app) return {};
  CAppImportAudition audition(app);
  CImportWaveDlg dialog(ImportedWaveFolder(), &audition, this);
  if (dialog.DoModal() != IDOK) return {};
  const std::string path = static_cast<LPCTSTR>(dialog.GetFilePath());
  // A decoded MP3 file is one of the files written in this run.
  if (dialog.IsConverted()) app->GetWaveFileMap().SetAt(path.c_str(), 0);
  return path;
}
