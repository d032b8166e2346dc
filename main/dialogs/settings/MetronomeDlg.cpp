/*
 * Edits the metronome's port, channel, notes, velocities and click options, and lets the user hear
 * the two notes over MIDI. The preview buttons sound a note for as long as they are held, while a
 * changed note sounds until a timer ends it; both go through SendPreviewNote, which uses the port
 * and channel now in the controls. Settings are loaded in OnInitDialog and written back only by
 * OnOK, first to the song and then to the application. Auto Monitor is kept apart in the profile
 * and saved when the window is destroyed.
 */
#include "main/dialogs/settings/MetronomeDlg.h"

#include <cstdlib>

#include "interfaces/EngineCore.h"
#include "main/dialogs/SettingsApp.h"
#include "main/dialogs/midi/MidiDevPropPage.h"
#include "main/song/PortMap.h"
#include "platform/afx/ui/ComboBox.h"
#include "platform/afx/ui/ModuleState.h"
#include "platform/afx/ui/SpinButtonCtrl.h"

using namespace zep::dialogs;

namespace {
constexpr UINT IDB_SPEAKER_UP = 4601, IDB_SPEAKER_DOWN = 13016;
constexpr const char* kSection = "Metronome";
}  // namespace

// Reports press and release to the parent as WM_COMMAND codes. The mouse is captured on the press,
// so a release outside the button still arrives here and the note can be ended.
LRESULT CNotePreviewButton::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  // Whether this button held the mouse, before the button's own handling lets it go.
  const bool held = message == WM_LBUTTONUP && m_holding;
  const LRESULT result = CBitmapBtn::WindowProc(message, wParam, lParam);
  CWnd* parent = GetParent();
  if (message == WM_LBUTTONDOWN && parent) {
    SetCapture();
    m_holding = true;
    parent->PostMessage(WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(), kDown), reinterpret_cast<LPARAM>(m_hWnd));
  } else if (held) {
    m_holding = false;
    if (::GetCapture() == m_hWnd) ::ReleaseCapture();
    if (parent) parent->PostMessage(WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(), kUp), reinterpret_cast<LPARAM>(m_hWnd));
  }
  return result;
}

BEGIN_MESSAGE_MAP(CMetronomeDlg, CDialog)
  ON_WM_TIMER()
  ON_WM_DESTROY()
  ON_NOTIFY_RANGE(UDN_DELTAPOS, kHiNoteSpin, kHiNoteSpin, &CMetronomeDlg::OnNoteSpin)
  ON_NOTIFY_RANGE(UDN_DELTAPOS, kLoNoteSpin, kLoNoteSpin, &CMetronomeDlg::OnNoteSpin)
END_MESSAGE_MAP()

CMetronomeDlg::CMetronomeDlg(ISettingsApp* app, CWnd* parent) : CDialog(IDD, parent), m_app(app) {
  // Both speaker images are part of the dialog: without them it is not shown.
  for (CNotePreviewButton* b : {&m_hiPreview, &m_loPreview})
    if (!b->LoadBitmaps(IDB_SPEAKER_UP, IDB_SPEAKER_DOWN)) m_imagesLoaded = false;
}

void CMetronomeDlg::DoDataExchange(CDataExchange* pDX) {
  CDialog::DoDataExchange(pDX);
  DDX_Control(pDX, kHiNote, m_hiNote);
  DDX_Control(pDX, kLoNote, m_loNote);
  DDX_Text(pDX, kChannel, m_channel);
  DDV_MinMaxInt(pDX, m_channel, 1, 16);
  DDX_Text(pDX, kHiVelocity, m_hiVelocity);
  DDV_MinMaxInt(pDX, m_hiVelocity, 1, 127);
  DDX_Text(pDX, kLoVelocity, m_loVelocity);
  DDV_MinMaxInt(pDX, m_loVelocity, 1, 127);
  DDX_Text(pDX, kLevel, m_level);
  DDV_MinMaxInt(pDX, m_level, 0, 127);
}

BOOL CMetronomeDlg::OnInitDialog() {
  const ClickSettings click = m_app->GetMetronomeSettings();
  // The stored channel counts from 0 and the dialog from 1. These members must be set before
  // CDialog::OnInitDialog, which copies them into the controls.
  m_channel = click.channel + 1;
  m_hiVelocity = click.hiVelocity;
  m_loVelocity = click.loVelocity;
  m_level = click.audioLevel;
  m_hiPreview.SubclassDlgItem(kHiPreview, this);
  m_loPreview.SubclassDlgItem(kLoPreview, this);
  CDialog::OnInitDialog();
  if (auto* devices = static_cast<CComboBox*>(GetDlgItem(kDevice))) {
    // This entry carries the key -1 and stays selected when the saved port is not in the list.
    devices->SetItemData(devices->AddString("---"), static_cast<DWORD_PTR>(-1));
    devices->SetCurSel(0);
    for (const OpenPort& port : m_app->GetOpenPortList(true)) {
      const int at = devices->AddString(port.name.c_str());
      if (at < 0) break;
      devices->SetItemData(at, static_cast<DWORD_PTR>(port.key));
      if (port.key == click.port) devices->SetCurSel(at);
    }
  }
  const std::pair<UINT, int> ranges[] = {{kChannelSpin, 16}, {kHiVelocitySpin, 127}, {kLoVelocitySpin, 127}, {kLevelSpin, 127}};
  for (auto [id, top] : ranges)
    if (auto* spin = static_cast<CSpinButtonCtrl*>(GetDlgItem(static_cast<int>(id))))
      spin->SetRange32(id == kLevelSpin ? 0 : 1, top);
  m_hiNote.m_onChange = &CMetronomeDlg::NoteChanged;
  m_loNote.m_onChange = &CMetronomeDlg::NoteChanged;
  m_hiNote.SetValue(click.hiNote);
  m_loNote.SetValue(click.loNote);
  m_shownHi = click.hiNote;
  m_shownLo = click.loNote;
  CheckDlgButton(kAudioClick, click.audioClick ? 1 : 0);
  CheckDlgButton(kWhileRecording, (click.flags & 2) ? 1 : 0);
  CheckDlgButton(kWhilePlaying, (click.flags & 1) ? 1 : 0);
  CheckDlgButton(kAutoMonitor, m_app->GetProfileInt(kSection, "Auto Monitor", 1) ? 1 : 0);
  // Until this is set NoteChanged returns at once, so filling in the notes above sounds nothing.
  m_ready = true;
  return TRUE;
}

// Sends one short message to the chosen port, or nothing when there is no engine, selection or
// matching port. The low four bits of the status carry the channel: 0x90 on channel 10 becomes
// 0x99.
void CMetronomeDlg::SendPreviewNote(BYTE status, BYTE note, BYTE velocity) {
  IEngineCore* core = m_app->GetEngineCore();
  auto* devices = static_cast<CComboBox*>(GetDlgItem(kDevice));
  const int at = devices ? devices->GetCurSel() : CB_ERR;
  if (!core || at < 0) return;
  const int key = static_cast<int>(devices->GetItemData(at));
  const CMidiPort* port = nullptr;
  for (const auto& [k, p] : m_app->GetMidiPortMap(true)->Ports())
    if (static_cast<int>(k) == key) port = p;
  if (!port) return;
  CString text;
  // Read from the control and not from m_channel, so a note-off works without a successful
  // UpdateData. Empty text gives 0, which is raised to 1.
  GetDlgItemText(kChannel, text);
  int channel = std::atoi(text);
  channel = channel < 1 ? 1 : channel > 16 ? 16 : channel;
  MidiEventRecord r{};
  r.device = static_cast<INT>(port->m_data.device);
  r.status = static_cast<BYTE>(status | (channel - 1));
  r.data1 = note;
  r.data2 = velocity;
  core->SendShortEvent(&r);
}

BOOL CMetronomeDlg::OnCommand(WPARAM wParam, LPARAM lParam) {
  const UINT id = LOWORD(wParam), code = HIWORD(wParam);
  if ((id == kHiPreview || id == kLoPreview) && (code == CNotePreviewButton::kDown || code == CNotePreviewButton::kUp)) {
    const bool accented = id == kHiPreview;
    if (code == CNotePreviewButton::kDown) {
      if (UpdateData(TRUE))
        SendPreviewNote(0x90, (accented ? m_hiNote : m_loNote).m_value, static_cast<BYTE>(accented ? m_hiVelocity : m_loVelocity));
    } else {
      // The note-off skips the range checks that guard the note-on, so an invalid field cannot
      // leave a note sounding.
      SendPreviewNote(0x80, (accented ? m_hiNote : m_loNote).m_value, static_cast<BYTE>(accented ? m_hiVelocity : m_loVelocity));
    }
    return TRUE;
  }
  return CDialog::OnCommand(wParam, lParam);
}

// Both note edits share this callback, so comparing each value with the one last handled tells
// which of them changed.
void CMetronomeDlg::NoteChanged(CWnd* dialog) {
  auto* self = dynamic_cast<CMetronomeDlg*>(dialog);
  if (!self || !self->m_ready) return;
  if (self->m_hiNote.m_value != self->m_shownHi) self->OnNoteChange(true);
  if (self->m_loNote.m_value != self->m_shownLo) self->OnNoteChange(false);
}

void CMetronomeDlg::OnNoteSpin(UINT id, NMHDR* nm, LRESULT* result) {
  *result = 1;  // the edit shows note names: the dialog steps it
  const auto* spin = reinterpret_cast<NMUPDOWN*>(nm);
  CNoteNumberEdit& edit = id == kHiNoteSpin ? m_hiNote : m_loNote;
  edit.StepValue(spin->iDelta);
  // If stepping has already reported the change, the values match by now and this call does
  // nothing.
  NoteChanged(this);
}

// Ends the monitored note, if there is one, and its timer. 255 means that none is sounding, as
// MIDI notes end at 127.
void CMetronomeDlg::EndMonitoredNote() {
  if (m_timer) KillTimer(m_timer);
  m_timer = 0;
  if (m_sounding != 255) SendPreviewNote(0x80, m_sounding, 0);
  m_sounding = 255;
}

void CMetronomeDlg::OnNoteChange(bool accented) {
  CNoteNumberEdit& edit = accented ? m_hiNote : m_loNote;
  (accented ? m_shownHi : m_shownLo) = edit.m_value;
  if (!IsDlgButtonChecked(kAutoMonitor)) return;
  // The previous note must end before m_sounding is overwritten, or its note-off would never be
  // sent.
  EndMonitoredNote();
  if (!UpdateData(TRUE)) return;
  SendPreviewNote(0x90, edit.m_value, static_cast<BYTE>(accented ? m_hiVelocity : m_loVelocity));
  m_sounding = edit.m_value;
  m_timer = SetTimer(kMonitorTimer, kMonitorMs, nullptr);
}

void CMetronomeDlg::OnTimer(UINT_PTR id) {
  // Ending the note also kills the timer, so it fires once for each note.
  if (id == kMonitorTimer) EndMonitoredNote();
  else CDialog::OnTimer(id);
}

void CMetronomeDlg::OnDestroy() {
  // The child controls still exist during WM_DESTROY, so the port, channel and check box can be
  // read here. This runs after Cancel too, so Auto Monitor is saved either way.
  EndMonitoredNote();
  m_app->WriteProfileInt(kSection, "Auto Monitor", IsDlgButtonChecked(kAutoMonitor) ? 1 : 0);
  CDialog::OnDestroy();
}

void CMetronomeDlg::OnOK() {
  if (!UpdateData(TRUE)) return;
  // With no active song the dialog closes as accepted, but the click settings are not stored.
  if (!m_app->HasActiveSong()) {
    EndDialog(IDOK);
    return;
  }
  if (!SongIsStopped(m_app)) return;
  // Starting from the current settings keeps any field the dialog does not show; the on switch is
  // taken from the song.
  ClickSettings click = m_app->GetMetronomeSettings();
  click.on = m_app->SongGetClickSwitch();
  auto* devices = static_cast<CComboBox*>(GetDlgItem(kDevice));
  if (const int at = devices ? devices->GetCurSel() : CB_ERR; at >= 0) click.port = static_cast<int>(devices->GetItemData(at));
  click.channel = (m_channel > 16 ? 16 : m_channel) - 1;
  click.hiNote = m_hiNote.m_value;
  click.hiVelocity = static_cast<BYTE>(m_hiVelocity);
  click.loNote = m_loNote.m_value;
  click.loVelocity = static_cast<BYTE>(m_loVelocity);
  click.audioClick = IsDlgButtonChecked(kAudioClick) ? 1 : 0;
  click.audioLevel = static_cast<BYTE>(m_level);
  // Bit 1 stands for recording and bit 0 for playing, so both boxes checked give 3.
  click.flags = (IsDlgButtonChecked(kWhileRecording) ? 2 : 0) + (IsDlgButtonChecked(kWhilePlaying) ? 1 : 0);
  // If the song refuses the settings, the application's copy stays unchanged and the dialog stays
  // open.
  if (!m_app->SongSetMetronomeSettings(click)) return;
  m_app->SetMetronomeSettings(click);
  EndDialog(IDOK);
}

INT_PTR RunMetronomeDlg(ISettingsApp* app, CWnd* parent) {
  AFX_MANAGE_STATE(AfxGetStaticModuleState());
  CMetronomeDlg dlg(app, parent);
  // A failed image load returns -1, the value DoModal also gives when a dialog cannot be created.
  return dlg.ImagesLoaded() ? dlg.DoModal() : -1;
}
