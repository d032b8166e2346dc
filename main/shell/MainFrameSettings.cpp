// The Setup menu's settings sheets and dialogs as the main frame opens them: the song stopped
// first, audio off while the MIDI sheet is open.
#include "main/dialogs/midi/MidiPropSheet.h"
#include "main/dialogs/midi/RemoteDlg.h"
#include "main/dialogs/editing/WaveEditorDlg.h"
#include "main/dialogs/midi/SyncDlg.h"
#include "main/dialogs/midi/ToneGeneratorDlg.h"
#include "main/dialogs/settings/AudioPropSheet.h"
#include "main/dialogs/settings/MetronomeDlg.h"
#include "main/dialogs/settings/RecPlayDlg.h"
#include "main/files/ui/NoticeDialog.h"
#include "main/shell/BrevanoApp.h"
#include "main/shell/MainFrame.h"
#include "main/song/BrevanoDoc.h"
#include "platform/win32/RegistryBatch.h"

namespace {
// Does nothing when no song is active; the application pointer must not be null.
void StopActiveSong(CBrevanoApp* app) {
  if (CBrevanoDoc* song = app->GetActiveSong()) song->StopAndWait();
}
}  // namespace

// Two id ranges lead to one sheet: 32792 opens page 2, while 33465 opens the page after kTimebase.
// The batch is declared first and so outlives the sheet and the audio restart below.
void CMainFrame::OnMidiSettings(UINT id) {
  CBrevanoApp* app = GetBrevanoApp();
  if (!app) return;
  // What the pages store on OK, and the devices reopened after, go out as one rewrite of each
  // profile file.
  zep::RegistryWriteBatch storing;
  StopActiveSong(app);
  // Display Resolution and Default SoftSynth enter as the sixth and seventh pages.
  const int page = id >= 33464 ? CMidiPropSheet::kTimebase + static_cast<int>(id - 33464) : static_cast<int>(id) - 32790;
  // Remembered before the sheet opens, so audio the user had switched off is not started
  // afterwards.
  const bool audioOn = (app->GetAudioMode() & 1) != 0;
  if (audioOn) app->DisableAudio();
  RunMidiPropSheet(app->GetSettingsApp(), this, page);
  // The mode is read again because this call toggles: if audio came back on while the sheet was
  // open, a second toggle would turn it off.
  if (audioOn && !(app->GetAudioMode() & 1)) app->ToggleAudioMode(1);
  RefreshTransportBars();
}

// The first id, 32795, opens page 0, and 32797 opens page 2.
void CMainFrame::OnAudioSettings(UINT id) {
  if (CBrevanoApp* app = GetBrevanoApp()) {
    StopActiveSong(app);
    app->OpenAudioSettingsSheet(static_cast<int>(id) - 32795);
  }
  RefreshTransportBars();
}

// TRUE only when the sheet was closed with OK. Then every open song's views are updated; the null
// sender means no view is left out.
BOOL CBrevanoApp::OpenAudioSettingsSheet(int startPage) {
  if (RunAudioPropSheet(GetSettingsApp(), nullptr, startPage) != IDOK) return FALSE;
  if (CDocTemplate* t = GetSongTemplate())
    for (POSITION p = t->GetFirstDocPosition(); p;)
      if (CDocument* d = t->GetNextDoc(p)) d->UpdateAllViews(nullptr);
  return TRUE;
}

void CMainFrame::OnSyncSettings() {
  CBrevanoApp* app = GetBrevanoApp();
  if (!app) return;
  StopActiveSong(app);
  RunSyncDlg(app->GetSettingsApp(), this);
  RefreshTransportBars();
}

// Unlike the sync and metronome dialogs, this one opens without stopping the song.
void CMainFrame::OnToneGenerator() {
  if (CBrevanoApp* app = GetBrevanoApp()) RunToneGeneratorDlg(app->GetSettingsApp(), this);
}

void CMainFrame::OnMetronome() {
  CBrevanoApp* app = GetBrevanoApp();
  if (!app) return;
  // Declared ahead of the dialog so that it is still alive when the values are stored.
  zep::RegistryWriteBatch storing;  // the dialog's values, stored on OK, as one rewrite
  StopActiveSong(app);
  RunMetronomeDlg(app->GetSettingsApp(), this);
}

void CMainFrame::OnRecordPlayback() {
  CBrevanoApp* app = GetBrevanoApp();
  if (!app) return;
  StopActiveSong(app);
  RunRecPlayDlg(app->GetSettingsApp(), this);
}

void CMainFrame::OnRemoteControl() {
  CBrevanoApp* app = GetBrevanoApp();
  if (!app) return;
  StopActiveSong(app);
  RunRemoteDlg(app->GetSettingsApp(), this);
}

void CMainFrame::OnWaveEditorSetting() {
  CBrevanoApp* app = GetBrevanoApp();
  if (!app) return;
  ProfileSettings& profile = app->Profile();
  // The dialog gets the addresses of the profile's own list and selection, so nothing is copied
  // back here. The button is refreshed only after OK.
  if (RunWaveEditorDlg(&profile.waveEditors, &profile.selectedWaveEditor, this) != IDOK) return;
  m_wndWindowBar.ShowWaveEditorButton();
}

void CMainFrame::OnAudioDeviceChanged() {
  constexpr UINT IDS_AUDIO_DEVICE_CHANGED = 3041;
  // The notice goes over whichever window is active, such as an open dialog, and over the frame if
  // there is none. Audio is reset only after the notice is closed.
  CWnd* over = CWnd::GetActiveWindow();
  CNoticeDialog notice(IDS_AUDIO_DEVICE_CHANGED, over ? over : this, MB_ICONEXCLAMATION);
  notice.DoModal();
  OnResetAudio();
}

void CMainFrame::OnResetAudio() {
  if (CBrevanoApp* app = GetBrevanoApp()) app->ResetAudio();
}

// Needs audio on and an active song whose lowest transport bit is clear; with no song the command
// is disabled.
void CMainFrame::OnUpdateResetAudio(CCmdUI* ui) {
  CBrevanoApp* app = GetBrevanoApp();
  CBrevanoDoc* song = app ? app->GetActiveSong() : nullptr;
  ui->Enable(app && (app->GetAudioMode() & 1) && song && !(song->GetTransportFlags() & 1));
}
