// The application's floating window list: opened beside the main window or where the user left
// it, holding every song's main frame with its plug-in frames, shown topmost without taking the
// activation, its open state kept in the profile.
#include <cstring>

#include "main/host/PluginManager.h"
#include "main/shell/BrevanoApp.h"
#include "main/shell/MainFrame.h"
#include "main/shell/PluginFrameWnd.h"
#include "main/shell/WindowListWnd.h"

namespace {
constexpr const char* kSection = kWindowListSection;
constexpr char kOpenKey[] = "Window List";
constexpr UINT kMoveOnly = SWP_NOSIZE | SWP_NOACTIVATE;
}  // namespace

void CBrevanoApp::OpenWindowList() {
  if (m_windowList || !m_pMainWnd || !::IsWindow(m_pMainWnd->m_hWnd)) return;
  CRect main;
  m_pMainWnd->GetWindowRect(&main);
  auto* list = new CWindowListWnd([this] { ForgetWindowList(); });
  if (!list->CreateList()) {
    if (!list->m_hWnd) delete list;  // a window that was made deletes itself
    return;
  }
  m_windowList = list;
  ShowWindowList(SW_SHOW);  // shown before it is placed: a first show may move a window by its frame
  bool placed = false;
  BYTE* data = nullptr;
  UINT size = 0;
  if (GetProfileBinary(kSection, kWindowListPlacementKey, &data, &size) && data && size == sizeof(WINDOWPLACEMENT)) {
    WINDOWPLACEMENT placement;
    std::memcpy(&placement, data, sizeof placement);
    list->SetWindowPlacement(&placement);
    list->SetWindowPos(&CWnd::wndTopMost, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE | SWP_SHOWWINDOW);
    placed = true;
  }
  delete[] data;
  CRect own;
  list->GetWindowRect(&own);
  const int screenWidth = GetSystemMetrics(SM_CXFULLSCREEN), screenHeight = GetSystemMetrics(SM_CYFULLSCREEN);
  int x = main.right, y = main.top;
  bool moved = false;
  if (x + own.Width() > screenWidth) {
    x = screenWidth - own.Width();
    y += GetSystemMetrics(SM_CYCAPTION) + GetSystemMetrics(SM_CYFRAME);
    moved = true;
  }
  if (y + own.Height() > screenHeight)
    list->SetWindowPos(&CWnd::wndTopMost, x, screenHeight - own.Height(), 0, 0, kMoveOnly | SWP_SHOWWINDOW);
  else if (moved || !placed)
    list->SetWindowPos(nullptr, x, y, 0, 0, kMoveOnly | SWP_NOZORDER);
  for (const SongEntry& song : Songs()) {
    CMainFrame* frame = song.frame;
    if (!frame || !frame->m_hWnd) continue;
    list->AddEntry(0, frame->m_hWnd, nullptr, nullptr);
    for (CPluginTable* instance : frame->PluginWindows())
      if (CPinFrame* pin = CPluginFrame::FromWindow(instance->m_info.window))
        list->AddEntry(1, pin->m_hWnd, frame->m_hWnd, pin->GetFrameIcon());
  }
  m_modalWatcher.SetExtraWindow(list->m_hWnd);
}

void CBrevanoApp::CloseWindowList() {
  CWindowListWnd* list = m_windowList;
  m_windowList = nullptr;
  if (list) list->Close();
  m_modalWatcher.SetExtraWindow(nullptr);
}

void CBrevanoApp::ToggleWindowList() {
  if (m_windowList) {
    CloseWindowList();
    WriteProfileInt(kSection, kOpenKey, 0);
  } else {
    OpenWindowList();
    WriteProfileInt(kSection, kOpenKey, 1);
  }
}

void CBrevanoApp::ForgetWindowList() {
  if (!m_windowList) return;
  m_windowList = nullptr;
  m_modalWatcher.SetExtraWindow(nullptr);
  WriteProfileInt(kSection, kOpenKey, 0);
}

void CBrevanoApp::OnUpdateWindowList(CCmdUI* ui) { ui->SetCheck(m_windowList ? 1 : 0); }

void CBrevanoApp::AddWindowListEntry(int kind, HWND frame, HWND mainFrame, HICON icon) {
  if (m_windowList) m_windowList->AddEntry(kind, frame, mainFrame, icon);
}

void CBrevanoApp::RemoveWindowListEntry(HWND frame) {
  if (!m_windowList) return;
  m_windowList->RemoveEntry(frame);
  // A list with no window left in it closes.
  if (m_windowList->Tree().m_hWnd && !m_windowList->Tree().GetRootItem()) CloseWindowList();
}

void CBrevanoApp::UpdateWindowListTitle(HWND frame) {
  if (m_windowList) m_windowList->UpdateTitle(frame);
}

void CBrevanoApp::RedrawWindowList() {
  if (m_windowList) m_windowList->RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
}

BOOL CBrevanoApp::ShowWindowList(int showCommand) {
  if (!m_windowList || !m_windowList->m_hWnd) return FALSE;
  if (showCommand == SW_SHOW || showCommand == SW_SHOWNORMAL) {
    // Raised again only when it is not already shown on top.
    if (m_windowList->IsWindowVisible() && (m_windowList->GetExStyle() & WS_EX_TOPMOST)) return TRUE;
    return m_windowList->SetWindowPos(&CWnd::wndTopMost, 0, 0, 0, 0,
                                      SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE | SWP_SHOWWINDOW);
  }
  m_windowList->ShowWindow(showCommand);
  return TRUE;
}
