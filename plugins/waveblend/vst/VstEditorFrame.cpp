#include "plugins/waveblend/vst/VstEditorFrame.h"

#include <algorithm>

#include "platform/afx/ui/Dialog.h"
#include "platform/afx/ui/NativeWindow.h"

namespace zep::mixvst {
namespace {

// Not the frame's pane id: the frame's layout would stretch the view over the editor bar's place.
constexpr UINT kViewId = 1;
constexpr UINT kStrBankLoadFilter = 32961, kStrBankSaveFilter = 32962, kStrProgramLoadFilter = 32963,
               kStrProgramSaveFilter = 32964;

BOOL ChooseVstFile(BOOL bank, BOOL load, CString* path) {
  const CString ext = bank ? "fxb" : "fxp";
  CString filter;
  filter.LoadString(load ? (bank ? kStrBankLoadFilter : kStrProgramLoadFilter)
                         : (bank ? kStrBankSaveFilter : kStrProgramSaveFilter));
  if (load) {
    CFileDialog dialog(TRUE, nullptr, nullptr, OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT, filter);
    if (dialog.DoModal() != IDOK) return FALSE;
    *path = dialog.GetPathName();
    if (dialog.m_ofn.nFilterIndex == 1 && dialog.GetFileExt().CompareNoCase(ext) != 0) *path += "." + ext;
    return TRUE;
  }
  CFileDialog dialog(FALSE, ext, *path, OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT | OFN_EXTENSIONDIFFERENT, filter);
  if (dialog.DoModal() != IDOK) return FALSE;
  *path = dialog.GetPathName();
  return TRUE;
}

}  // namespace

BOOL ChooseLoadFile(BOOL bank, CString* path) {
  CString chosen;
  if (!path || !ChooseVstFile(bank, TRUE, &chosen)) return FALSE;
  *path = chosen;
  return TRUE;
}

BOOL ChooseSaveFile(BOOL bank, CString* path) {
  if (!path) return FALSE;
  CString chosen = *path;
  if (!ChooseVstFile(bank, FALSE, &chosen)) return FALSE;
  *path = chosen;
  return TRUE;
}

void RunFileCommand(CVstClient* client, UINT command) {
  if (!client || command < kCmdLoadBank || command > kCmdSaveProgram) return;
  const BOOL bank = command == kCmdLoadBank || command == kCmdSaveBank;
  if (command == kCmdLoadBank || command == kCmdLoadProgram) {
    CString path;
    if (ChooseLoadFile(bank, &path) && !path.IsEmpty()) client->LoadFile(static_cast<LPCSTR>(path));
    return;
  }
  CString path(client->GetName().c_str());
  if (ChooseSaveFile(bank, &path) && !path.IsEmpty()) client->SaveFile(static_cast<LPCSTR>(path), bank);
}

BEGIN_MESSAGE_MAP(CVstClientFrame, zep::mixfx::CVstBasicFrame)
  ON_COMMAND_RANGE(kCmdLoadBank, kCmdSaveProgram, &CVstClientFrame::OnFileCommand)
  ON_MESSAGE(WM_VSTC_PROGRAMCHANGED, &CVstClientFrame::OnProgramsChanged)
  ON_MESSAGE(WM_VSTC_PRESETLOADED, &CVstClientFrame::OnPresetLoaded)
  ON_MESSAGE(WM_VSTC_STATECHANGED, &CVstClientFrame::OnStateChanged)
  ON_MESSAGE(WM_VSTC_NAMECHANGED, &CVstClientFrame::OnProgramsChanged)
  ON_WM_SIZE()
  ON_WM_DESTROY()
END_MESSAGE_MAP()

CVstClientFrame::CVstClientFrame(CVstClient* client, const std::string& title)
    : CVstBasicFrame(client ? client->Plugin() : nullptr, title), m_client(client), m_bar(client) {}

namespace {
// An effect's editor shows the effect editors' icon, an instrument's the instruments'.
void SetClientIcon(CWnd* frame, const CVstClient* client) {
  const int kind = client ? client->Spec().kind : 0;
  zep::mixview::SetEditorIcon(frame, kind == 1 || kind == 2 ? zep::mixview::kIconVstEditor
                                                            : zep::mixview::kIconInstrumentEditor);
}
}  // namespace

BOOL CVstClientFrame::Open() {
  if (!CVstBasicFrame::Open()) return FALSE;
  SetClientIcon(this, m_client);
  CRect client;
  GetClientRect(&client);
  if (!m_bar.Open(this, client.Width())) return FALSE;
  if (m_client) m_client->SetEditor(GetSafeHwnd());
  View().ForwardKeysWith([client = m_client](const MSG* msg) { return client && client->ForwardKey(msg); });
  return TRUE;
}

void CVstClientFrame::Discard() {
  if (GetSafeHwnd()) DestroyWindow();  // the frame deletes itself once its window is gone
  else delete this;
}

void CVstClientFrame::OnSize(UINT type, int cx, int cy) {
  CVstBasicFrame::OnSize(type, cx, cy);
  if (m_bar.GetSafeHwnd()) m_bar.MoveWindow(0, 0, cx, CVstEditorBar::kHeight);
}

LRESULT CVstClientFrame::OnProgramsChanged(WPARAM, LPARAM) {
  View().RefreshAll();
  m_bar.Fill();
  return 0;
}

LRESULT CVstClientFrame::OnPresetLoaded(WPARAM, LPARAM) {
  View().RefreshAll();
  m_bar.Reload();
  return 0;
}

LRESULT CVstClientFrame::OnStateChanged(WPARAM, LPARAM) {
  m_bar.ShowState();
  return 0;
}

void CVstClientFrame::OnDestroy() {
  if (m_client) m_client->SetEditor(nullptr);
  CVstBasicFrame::OnDestroy();
}

// ---- The plug-in's own editor ----

BEGIN_MESSAGE_MAP(CVstView, CView)
  ON_WM_TIMER()
  ON_WM_DESTROY()
END_MESSAGE_MAP()

BOOL CVstView::OpenEditor() {
  const uintptr_t native = AfxGetNativeWindow(GetSafeHwnd());
  if (!m_client || native == 0 || !m_client->OpenPluginEditor(native)) return FALSE;
  m_open = TRUE;
  m_keys.SetTarget(m_client);
  // The plug-in may size its editor anew when it opens.
  zep::vst::ERect r{};
  if (SUCCEEDED(m_client->GetEditorRect(&r))) FitTo(r.right - r.left, r.bottom - r.top);
  m_timer = SetTimer(1, 100, nullptr);
  return TRUE;
}

void CVstView::FitTo(int width, int height) {
  width = std::max(width, 1);
  height = std::max(height, 1);
  MoveWindow(0, CVstFrame::kBarHeight, width, height);
  CWnd* frame = GetParent();
  if (!frame) return;
  CRect outer, inner;
  frame->GetWindowRect(&outer);
  frame->GetClientRect(&inner);
  frame->SetWindowPos(nullptr, 0, 0, outer.Width() - inner.Width() + width,
                      outer.Height() - inner.Height() + CVstFrame::kBarHeight + height, SWP_NOMOVE | SWP_NOZORDER);
}

LRESULT CVstView::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  BOOL taken = FALSE;
  switch (message) {
    case WM_KEYDOWN: taken = m_keys.OnKeyDown(static_cast<UINT>(wParam), HIWORD(lParam), LOWORD(lParam)); break;
    case WM_KEYUP:
    case WM_SYSKEYUP: taken = m_keys.OnKeyUp(static_cast<UINT>(wParam)); break;
    case WM_CHAR: taken = m_keys.OnChar(static_cast<UINT>(wParam)); break;
    case WM_SYSKEYDOWN: taken = m_keys.OnSysKeyDown(static_cast<UINT>(wParam)); break;
    default: break;
  }
  // What the plug-in leaves goes to the main window's keys.
  if (!taken && zep::mixview::IsHostKeyMessage(message) && m_client && !zep::mixview::NameEditHasFocus()) {
    const MSG msg{m_hWnd, message, wParam, lParam, ::GetMessageTime(), {}};
    taken = m_client->ForwardKey(&msg);
  }
  return taken ? 0 : CView::WindowProc(message, wParam, lParam);
}

void CVstView::OnTimer(UINT_PTR id) {
  if (id == 1 && m_client) m_client->EditorIdle();
}

void CVstView::OnDestroy() {
  if (m_timer) KillTimer(m_timer);
  m_timer = 0;
  if (m_open && m_client) m_client->ClosePluginEditor();
  m_open = FALSE;
  m_keys.SetTarget(nullptr);
  CView::OnDestroy();
}

BEGIN_MESSAGE_MAP(CVstFrame, CFrameWnd)
  ON_COMMAND_RANGE(kCmdLoadBank, kCmdSaveProgram, &CVstFrame::OnFileCommand)
  ON_MESSAGE(WM_VSTC_SIZEWINDOW, &CVstFrame::OnSizeWindow)
  ON_MESSAGE(WM_VSTC_PROGRAMCHANGED, &CVstFrame::OnProgramsChanged)
  ON_MESSAGE(WM_VSTC_PRESETLOADED, &CVstFrame::OnPresetLoaded)
  ON_MESSAGE(WM_VSTC_STATECHANGED, &CVstFrame::OnStateChanged)
  ON_MESSAGE(WM_VSTC_NAMECHANGED, &CVstFrame::OnProgramsChanged)
  ON_WM_SIZE()
  ON_WM_DESTROY()
  ON_WM_SETFOCUS()
END_MESSAGE_MAP()

BOOL CVstFrame::Open() {
  zep::vst::ERect r{};
  if (!m_client || FAILED(m_client->GetEditorRect(&r))) return FALSE;
  if (!Create(nullptr, m_title.c_str(), WS_OVERLAPPEDWINDOW | WS_VISIBLE, CRect(80, 80, 480, 380))) return FALSE;
  SetClientIcon(this, m_client);
  if (!m_view.CreateEx(0, nullptr, "", WS_CHILD | WS_VISIBLE,
                       CRect(0, kBarHeight, std::max(1, r.right - r.left), kBarHeight + std::max(1, r.bottom - r.top)),
                       this, kViewId) ||
      !m_view.OpenEditor())
    return FALSE;
  CRect client;
  GetClientRect(&client);
  if (!m_bar.Open(this, client.Width())) return FALSE;
  m_client->SetEditor(GetSafeHwnd());
  m_view.SetFocus();
  return TRUE;
}

// The view takes the keys whenever the window comes up: it hands them to the plug-in.
void CVstFrame::OnSetFocus(CWnd* old) {
  if (m_view.GetSafeHwnd()) m_view.SetFocus();
  else CFrameWnd::OnSetFocus(old);
}

LRESULT CVstFrame::OnProgramsChanged(WPARAM, LPARAM) {
  m_bar.Fill();
  return 0;
}

LRESULT CVstFrame::OnPresetLoaded(WPARAM, LPARAM) {
  m_bar.Reload();
  return 0;
}

LRESULT CVstFrame::OnStateChanged(WPARAM, LPARAM) {
  m_bar.ShowState();
  return 0;
}

void CVstFrame::OnSize(UINT type, int cx, int cy) {
  CFrameWnd::OnSize(type, cx, cy);
  if (m_bar.GetSafeHwnd()) m_bar.MoveWindow(0, 0, cx, CVstEditorBar::kHeight);
}

void CVstFrame::Discard() {
  if (GetSafeHwnd()) DestroyWindow();  // the frame deletes itself once its window is gone
  else delete this;
}

LRESULT CVstFrame::OnSizeWindow(WPARAM width, LPARAM height) {
  if (m_view.GetSafeHwnd()) m_view.FitTo(static_cast<int>(width), static_cast<int>(height));
  return 0;
}

void CVstFrame::OnDestroy() {
  if (m_client) m_client->SetEditor(nullptr);
  CFrameWnd::OnDestroy();
}

}  // namespace zep::mixvst
