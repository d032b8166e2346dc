/*
 * Runs a modal dialog around one VST effect: it shows the plug-in's own editor or a plain
 * parameter panel, switches programs, loads and saves preset files, and renders audio through the
 * effect. The effect is made while the window is being created, the controls are arranged in
 * OnInitDialog, and OnDestroy releases it all. Audition and OK share Render and the same live
 * effect, so both use the settings of the moment. A timer restarts the audition when playback
 * ends, and OK does nothing while it runs.
 */
#include "main/dialogs/vst/VstEffectDlg.h"

#include <algorithm>
#include <new>

#include "main/files/AudioFileReader.h"
#include "main/host/vst/VstEffect.h"
#include "main/host/vst/VstPlugin.h"
#include "main/host/vst/VstPresetDialog.h"
#include "platform/afx/ui/App.h"
#include "platform/afx/ui/Menu.h"
#include "platform/afx/ui/ModuleState.h"
#include "platform/win32/File.h"

namespace {

constexpr UINT kCommandFailed = 61705;
constexpr UINT kOutOfMemory = 61706;
constexpr UINT kAuditionText = 3019, kStopText = 3005;
// Create and Prepare are given the same block size.
constexpr int32_t kBlockFrames = 512;

CString Loaded(UINT id) {
  CString s;
  s.LoadString(id);
  return s;
}

// May be null, so callers test the result before using it.
IEffectDialogApp* App() { return zep::dmohost::GetEffectDialogApp(); }

}  // namespace

// The two header buttons and the name pane are not listed here; OnCommand and OnNotify handle
// them.
BEGIN_MESSAGE_MAP(CVstEffectDlg, CDialog)
  ON_WM_CREATE()
  ON_WM_DESTROY()
  ON_WM_PAINT()
  ON_WM_TIMER()
  ON_BN_CLICKED(CVstEffectDlg::kAudition, &CVstEffectDlg::OnAudition)
  ON_MESSAGE(WM_VST_PARAMSCHANGED, &CVstEffectDlg::OnParamsChanged)
  ON_MESSAGE(WM_VST_SIZEWINDOW, &CVstEffectDlg::OnSizeWindow)
END_MESSAGE_MAP()

CVstEffectDlg::CVstEffectDlg(const VstEffectJob& job, const std::vector<DmoRenderEvent>* blocks, CWnd* parent)
    : CDialog(IDD, parent), m_job(job), m_blocks(blocks) {}

// Defined here because deleting the effect needs the complete CVstEffect type, which this file
// includes.
CVstEffectDlg::~CVstEffectDlg() = default;

// ---------------------------------------------------------------- creation

int CVstEffectDlg::OnCreate(LPCREATESTRUCT cs) {
  // The base class goes first, since CreateEffect needs the window as owner and parent. Returning
  // -1 makes the window's creation fail.
  if (CDialog::OnCreate(cs) == -1) return -1;
  try {
    m_created = CreateEffect();
  } catch (...) {
    // Only an exception is reported here. Catching it keeps it from passing through the window
    // procedure; an ordinary FALSE from CreateEffect ends creation without a message.
    AfxMessageBox(kCommandFailed);
    m_created = FALSE;
  }
  if (!m_created) m_effect.reset();
  return m_created ? 0 : -1;
}

BOOL CVstEffectDlg::CreateEffect() {
  // With nothrow, lack of memory gives a null pointer and takes the plain failure path below
  // instead of the exception handler in OnCreate.
  m_effect.reset(new (std::nothrow) CVstEffect);
  if (!m_effect || FAILED(m_effect->Create(m_job.modulePath.c_str(), static_cast<UINT>(m_job.sampleRate), kBlockFrames)))
    return FALSE;
  if (FAILED(m_effect->GetPlugin(&m_plugin)) || !m_plugin) return FALSE;
  m_plugin->SetOwnerWindow(m_hWnd);
  zep::vst::ERect* rect = nullptr;
  if (m_plugin->HasEditor() && SUCCEEDED(m_plugin->EditGetRect(&rect)) && rect) {
    // The rectangle belongs to the plug-in, so its values are copied before anything else is
    // called.
    const zep::vst::ERect editor = *rect;
    m_view = CVstView::CreateFor(editor, this, kView);
    if (m_view) {
      // The editor opens once the dialog is shown (OpenEditor): a window not yet on the screen
      // has no place for the plug-in to embed its own.
      m_area = CVstView::ViewRect(editor).Size();
      return TRUE;
    }
  }
  // Reached when there is no editor, when it gives no rectangle, or when its view cannot be
  // created.
  return CreatePanel();
}

// Serves both as the first choice for a plug-in without an editor and as the fallback from
// OpenEditor. It sets m_area, which LayOut reads, so layout has to come after it.
BOOL CVstEffectDlg::CreatePanel() {
  const CRect panel = CVstBasicWnd::PanelRect(m_plugin->GetNumParams());
  if (!m_panel.CreatePanel(m_plugin, panel, this, kPanel)) return FALSE;
  m_area = panel.Size();
  return TRUE;
}

void CVstEffectDlg::OpenEditor() {
  ShowWindow(SW_SHOW);
  UpdateWindow();
  if (SUCCEEDED(m_view->OpenEditor(m_plugin))) {
    // The timer calls EditIdle about ten times a second, which an open editor needs to refresh
    // itself. The panel does without it, and m_idle tells OnDestroy whether there is a timer to
    // kill.
    SetTimer(kIdleTimer, 100);
    m_idle = TRUE;
    return;
  }
  // An editor that cannot open (no window system to put it in) leaves the parameters' panel.
  m_view->DestroyWindow();
  // With the pointer cleared, LayOut, RefreshEffectView and OnDestroy skip the view and work on
  // the panel.
  m_view = nullptr;
  if (!CreatePanel()) return;
  // The panel has its own size, so the window is fitted again before the header is placed by the
  // new client width.
  LayOut();
  CRect client;
  GetClientRect(&client);
  PlaceHeaderControls(client.Width());
}

// ---------------------------------------------------------------- initialisation and layout

BOOL CVstEffectDlg::OnInitDialog() {
  if (!m_created) {
    DestroyWindow();
    return FALSE;
  }
  CDialog::OnInitDialog();
  IEffectDialogApp* app = App();
  // The call flips the mode, so it is made only when the bit is set; otherwise it would switch the
  // mode on. m_modeChanged makes OnDestroy flip it back only in that case.
  if (app && (app->GetAudioMode() & kAudioOnlyWhilePlaying)) {
    app->ToggleAudioMode(kAudioOnlyWhilePlaying);
    m_modeChanged = TRUE;
  }
  // LayOut resizes the window, so the client width for the header is read after it.
  LayOut();
  CRect client;
  GetClientRect(&client);
  const int w = client.Width();
  CEffectHeader::Create(this, w, m_name, kNamePane, m_programButton, kProgramButton, m_fileButton, kFileButton);
  m_name.SetText(CurrentProgramName());
  SetWindowText(m_job.effectName.c_str());
  SetDlgItemText(kAudition, Loaded(kAuditionText));
  // Without acceptable sources the dialog stays open for the effect's programs and files, but
  // nothing can be rendered.
  if (!SourcesAccepted()) {
    if (CWnd* ok = GetDlgItem(IDOK)) ok->EnableWindow(FALSE);
    if (CWnd* audition = GetDlgItem(kAudition)) audition->EnableWindow(FALSE);
  }
  if (m_view) OpenEditor();
  return TRUE;
}

// Opens each source and prepares the effect for its channel count; a single refusal rejects the
// whole set, as does an empty one. The effect is left prepared for the last source tried.
BOOL CVstEffectDlg::SourcesAccepted() {
  if (!m_blocks || m_blocks->empty()) return FALSE;
  for (const DmoRenderEvent& block : *m_blocks) {
    AudioFileReader reader;
    if (!reader.Open(block.sourcePath.c_str())) return FALSE;
    if (FAILED(m_effect->Prepare(reader.GetFormat().channels, static_cast<UINT>(m_job.sampleRate), kBlockFrames)))
      return FALSE;
  }
  return TRUE;
}

void CVstEffectDlg::LayOut() {
  // The size used when there is no OK button to measure.
  CRect button(0, 0, 75, 23);
  if (CWnd* ok = GetDlgItem(IDOK)) ok->GetWindowRect(&button);
  const int bw = button.Width(), bh = button.Height();
  int width = m_area.cx, gap = 30;
  // With 75-wide buttons the limit is 280. An area 200 wide falls below it, so width becomes 255
  // and gap 5: Cancel lands at 170, OK at 90, Audition at 10, and the area is centred at x = 27.
  // An area 400 wide keeps gap 30, giving 315, 235 and 130.
  if (width < 3 * bw + 55) {
    width = 3 * bw + 30;
    gap = 5;
  }
  const int y = kHeaderHeight + m_area.cy + 7;
  const int cancelX = width - 10 - bw, okX = cancelX - 5 - bw, auditionX = okX - gap - bw;
  if (CWnd* c = GetDlgItem(IDCANCEL)) c->MoveWindow(cancelX, y, bw, bh);
  if (CWnd* o = GetDlgItem(IDOK)) o->MoveWindow(okX, y, bw, bh);
  if (CWnd* a = GetDlgItem(kAudition)) a->MoveWindow(auditionX, y, bw, bh);
  const int x = width > m_area.cx ? (width - m_area.cx) / 2 : 0;
  if (m_view && m_view->GetSafeHwnd()) m_view->MoveWindow(x, kHeaderHeight, m_area.cx, m_area.cy);
  if (m_panel.GetSafeHwnd()) m_panel.MoveWindow(x, kHeaderHeight, m_area.cx, m_area.cy);
  CRect outer, client;
  GetWindowRect(&outer);
  GetClientRect(&client);
  // SetWindowPos takes the outer size, so the frame and caption are measured and added to the
  // client size wanted.
  const int frameX = outer.Width() - client.Width(), frameY = outer.Height() - client.Height();
  SetWindowPos(nullptr, 0, 0, width + frameX, y + bh + 7 + frameY, SWP_NOMOVE | SWP_NOZORDER);
}

void CVstEffectDlg::PlaceHeaderControls(int width) { CEffectHeader::Place(width, m_name, m_programButton, m_fileButton); }

LRESULT CVstEffectDlg::OnSizeWindow(WPARAM wParam, LPARAM lParam) {
  if (m_view) {
    // A VST rectangle runs top, left, bottom, right, so lParam is the height and wParam the width.
    // With the panel showing, m_area stays as it is and only the layout is repeated.
    zep::vst::ERect editor{0, 0, static_cast<int16_t>(lParam), static_cast<int16_t>(wParam)};
    m_area = CVstView::ViewRect(editor).Size();
  }
  LayOut();
  CRect client;
  GetClientRect(&client);
  PlaceHeaderControls(client.Width());
  Invalidate();
  return 0;
}

LRESULT CVstEffectDlg::OnParamsChanged(WPARAM, LPARAM) {
  m_name.SetText(CurrentProgramName());
  return 0;
}

CString CVstEffectDlg::CurrentProgramName() {
  CString name;
  if (m_plugin) m_plugin->GetCurrentProgramName(name);
  return name;
}

void CVstEffectDlg::OnPaint() {
  CPaintDC dc(this);
  CRect client;
  GetClientRect(&client);
  CEffectHeader::Paint(dc, client.Width());
}

// ---------------------------------------------------------------- programs and files

BOOL CVstEffectDlg::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) {
  const auto* hdr = reinterpret_cast<const NMHDR*>(lParam);
  if (hdr && hdr->idFrom == kNamePane && hdr->code == static_cast<UINT>(NM_RETURN)) {
    if (m_plugin) m_plugin->SetCurrentProgramName(m_name.GetText());
    // Posted rather than sent, so the name is read back after this notification has returned, and
    // the pane then shows what the plug-in reports.
    PostMessage(WM_VST_PARAMSCHANGED, 0, 0);
    if (result) *result = 0;
    return TRUE;
  }
  return CDialog::OnNotify(wParam, lParam, result);
}

BOOL CVstEffectDlg::OnCommand(WPARAM wParam, LPARAM lParam) {
  switch (LOWORD(wParam)) {
    case kProgramButton: ShowProgramMenu(); return TRUE;
    case kFileButton: ShowFileMenu(); return TRUE;
    default: return CDialog::OnCommand(wParam, lParam);
  }
}

// Opens the menu at the button's left edge, with y given in the dialog's client coordinates.
// TPM_RETURNCMD makes the chosen id the return value, 0 if the menu is dismissed, instead of
// sending a command.
UINT CVstEffectDlg::TrackMenu(CMenu& menu, CWnd& button, int y) {
  CRect r;
  button.GetWindowRect(&r);
  CRect origin(0, y, 0, y);
  ClientToScreen(&origin);
  return static_cast<UINT>(menu.TrackPopupMenu(TPM_LEFTALIGN | TPM_RETURNCMD, r.left, origin.top, this));
}

void CVstEffectDlg::RefreshEffectView() {
  if (m_view) m_view->Invalidate();
  if (m_panel.GetSafeHwnd()) m_panel.RefreshAll();
}

void CVstEffectDlg::ChooseProgram(int index) {
  // An index outside the plug-in's programs changes nothing, not even the name shown.
  if (!m_plugin || index < 0 || index >= m_plugin->GetNumPrograms()) return;
  CString name;
  m_plugin->GetProgramNameAt(index, name);
  m_name.SetText(name);
  m_plugin->SetProgram(index);
  RefreshEffectView();
}

void CVstEffectDlg::ShowProgramMenu() {
  if (!m_plugin) return;
  CStringList names;
  const int current = m_plugin->GetProgramNames(names);
  CMenu menu;
  menu.CreatePopupMenu();
  int i = 0;
  for (POSITION p = names.GetHeadPosition(); p; ++i)
    menu.AppendMenu(MF_STRING | (i == current ? MF_CHECKED : 0), kFirstMenuCommand + i, names.GetNext(p));
  const UINT chosen = TrackMenu(menu, m_programButton, 26);
  menu.DestroyMenu();
  // Ids were given out in list order, so subtracting the first gives the index: the third entry is
  // kFirstMenuCommand + 2 and selects program 2. The test keeps the 0 of a dismissed menu from
  // being taken for an index.
  if (chosen >= kFirstMenuCommand) ChooseProgram(static_cast<int>(chosen - kFirstMenuCommand));
}

void CVstEffectDlg::ShowFileMenu() {
  CMenu menu;
  menu.CreatePopupMenu();
  menu.AppendMenu(MF_STRING, kLoadBank, "Load Bank");
  menu.AppendMenu(MF_STRING, kSaveBank, "Save Bank");
  menu.AppendMenu(MF_STRING, kLoadProgram, "Load Program");
  menu.AppendMenu(MF_STRING, kSaveProgram, "Save Program");
  const UINT chosen = TrackMenu(menu, m_fileButton, 27);
  menu.DestroyMenu();
  // Relies on the four ids lying in one run from kLoadBank to kSaveProgram.
  if (chosen >= kLoadBank && chosen <= kSaveProgram) RunFileCommand(chosen);
}

void CVstEffectDlg::RunFileCommand(UINT command) {
  if (!m_plugin) return;
  // Two flags describe the four commands: kSaveBank, for example, gives bank TRUE and load FALSE.
  const BOOL bank = command == kLoadBank || command == kSaveBank;
  const BOOL load = command == kLoadBank || command == kLoadProgram;
  CString path;
  if (!ChooseVstPresetFile(bank, load, path) || path.IsEmpty()) return;
  if (!load) {
    m_plugin->SaveFile(path, bank);
    return;
  }
  // A file that cannot be read, or is damaged, leaves the plug-in as it was.
  if (SUCCEEDED(m_plugin->LoadFile(path, bank))) {
    m_name.SetText(CurrentProgramName());
    RefreshEffectView();
  }
}

BOOL CVstEffectDlg::PreTranslateMessage(MSG* msg) {
  // Enter renames while the name is edited (on key-up) instead of pressing OK.
  if (msg && msg->message == WM_KEYDOWN && msg->wParam == VK_RETURN && m_name.IsEditing()) return TRUE;
  return CDialog::PreTranslateMessage(msg);
}

// ---------------------------------------------------------------- audition and rendering

HRESULT CVstEffectDlg::Render(const DmoRenderEvent& block, BOOL audition) {
  // One effect instance serves all blocks and auditions in turn, so it is flushed before each run.
  m_effect->Flush();
  VstOfflineRequest request;
  request.pluginPath = m_job.modulePath;
  request.sourcePath = block.sourcePath;
  request.startTime = block.startTime;
  request.endTime = block.endTime;
  request.outputPath = block.outputPath;
  request.previewLimitMs = m_job.auditionMs;
  request.sampleRate = m_job.sampleRate;
  CVstOfflineJob job;
  // The job works on the dialog's own effect, with the parameters as the user has set them.
  // Ownership stays with m_effect, which outlives the local job.
  job.SetOwnerPointer(m_effect.get());
  return job.Run(request, audition);
}

void CVstEffectDlg::OnAudition() {
  if (m_auditioning)
    StopAudition();
  else
    StartAudition();
}

void CVstEffectDlg::StartAudition() {
  // The audition uses the job's own source and range, not m_blocks, and writes to the job's output
  // path.
  const DmoRenderEvent first{m_job.sourcePath, m_job.startTime, m_job.endTime, m_job.outputPath};
  BOOL started = FALSE;
  {
    CWaitCursor wait;
    IEffectDialogApp* app = App();
    // The preview plays the file that Render has just written, so it starts only after a
    // successful render. On failure m_auditioning stays FALSE, which OnTimer relies on.
    started = SUCCEEDED(Render(first, TRUE)) && app && app->StartPreview(m_job.outputPath.c_str(), 1);
  }
  if (!started) return;
  SetTimer(kAuditionTimer, 100);
  SetDlgItemText(kAudition, Loaded(kStopText));
  if (CWnd* ok = GetDlgItem(IDOK)) ok->EnableWindow(FALSE);
  m_auditioning = TRUE;
}

// Also called by OnTimer after a failed restart, when m_auditioning is already FALSE, to put the
// button text and OK back.
void CVstEffectDlg::StopAudition() {
  if (IEffectDialogApp* app = App()) app->StopPreview();
  KillTimer(kAuditionTimer);
  m_effect->Flush();
  SetDlgItemText(kAudition, Loaded(kAuditionText));
  if (CWnd* ok = GetDlgItem(IDOK)) ok->EnableWindow(TRUE);
  m_auditioning = FALSE;
}

void CVstEffectDlg::OnTimer(UINT_PTR id) {
  if (id == kIdleTimer) {
    if (m_plugin) m_plugin->EditIdle();
    return;
  }
  if (id != kAuditionTimer) {
    CDialog::OnTimer(id);
    return;
  }
  // The audition repeats, with the effect's settings of the moment, until it is stopped.
  IEffectDialogApp* app = App();
  if (m_auditioning && app && !app->IsPreviewPlaying()) {
    // The timer is stopped and the flag cleared first, because StartAudition sets both again only
    // if it succeeds. The flag then tells whether the repeat is running.
    KillTimer(kAuditionTimer);
    m_auditioning = FALSE;
    StartAudition();
    if (!m_auditioning) StopAudition();
  }
}

void CVstEffectDlg::OnOK() {
  // Holds even if the command arrives without a click on the disabled button.
  if (m_auditioning || !m_blocks) return;
  HRESULT hr = S_OK;
  {
    CWaitCursor wait;
    // Blocks are rendered in order and the first failure ends the loop, with hr keeping its code
    // for the message below.
    for (const DmoRenderEvent& block : *m_blocks)
      if (FAILED(hr = Render(block, FALSE))) break;
  }
  if (SUCCEEDED(hr)) {
    CDialog::OnOK();
    return;
  }
  AfxMessageBox(hr == E_OUTOFMEMORY ? kOutOfMemory : kCommandFailed);
  // After a failure no partial set remains: the output path of every block is deleted, including
  // blocks that were not reached, and the dialog ends as cancelled.
  for (const DmoRenderEvent& block : *m_blocks) DeleteFileA(block.outputPath.c_str());
  EndDialog(IDCANCEL);
}

void CVstEffectDlg::OnDestroy() {
  // Comes first because StopAudition still uses the effect and the controls.
  if (m_auditioning) StopAudition();
  if (m_modeChanged)
    if (IEffectDialogApp* app = App()) app->ToggleAudioMode(kAudioOnlyWhilePlaying);
  m_modeChanged = FALSE;
  if (m_idle) KillTimer(kIdleTimer);
  m_idle = FALSE;
  if (m_view) {
    // The plug-in closes its editor while the window that holds it still exists.
    if (m_plugin) m_plugin->EditClose();
    m_view->DestroyWindow();
    m_view = nullptr;
  }
  if (m_panel.GetSafeHwnd()) m_panel.DestroyWindow();
  // The view and the panel are gone by now, so nothing here uses the plug-in any more. The pointer
  // obtained from the effect is cleared before the effect itself is released.
  m_plugin = nullptr;
  m_effect.reset();
  CDialog::OnDestroy();
}

INT_PTR RunVstEffectDlg(CVstEffectDlg& dialog) {
  // Makes this module's resources current for the call, so the dialog template and strings are
  // found here; the previous state returns when the function ends.
  AFX_MANAGE_STATE(AfxGetStaticModuleState());
  return dialog.DoModal();
}
