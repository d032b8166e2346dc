// What the desktop and the plug-in windows ask of the main frame: the program's activation and
// the frame's re-activation, the end of the session, settings and power notices, the plug-in
// windows' shortcut keys, the splitter between the track window's panes and the transport bars
// shown again.
#include <vector>

#include "interfaces/EngineLink.h"
#include "interfaces/MPGuids.h"
#include "main/host/PluginManager.h"
#include "main/shell/BrevanoApp.h"
#include "main/shell/MainFrame.h"
#include "main/shell/SongDocument.h"
#include "main/shell/TransportBarHost.h"
#include "main/song/BrevanoDoc.h"
#include "platform/afx/ui/ModuleState.h"

LRESULT CMainFrame::OnActivateApp(WPARAM wParam, LPARAM) {
  const BOOL active = wParam != 0;
  CBrevanoApp* app = GetBrevanoApp();
  if (!app || IsModalDialogUp() || !GetSong() || app->GetActiveSong() != GetSong()) return 0;
  if (active) {
    const HWND previous = ::GetActiveWindow();
    CWnd* window = previous ? CWnd::FromHandlePermanent(previous) : nullptr;
    if (window && previous != m_hWnd && !dynamic_cast<CPinFrame*>(window)) window->BringWindowToTop();
    ShowFloatingBars(!IsIconic());
  } else {
    ShowFloatingBars(FALSE);
  }
  app->ShowWindowList(active ? SW_SHOWNA : SW_HIDE);
  return 0;
}

int CMainFrame::PluginFrameNumber(HWND window) {
  if (!window) return 0;
  const std::vector<CPluginTable*> windows = PluginWindows();
  for (size_t i = 0; i < windows.size(); ++i)
    if (windows[i]->m_info.window == window) return static_cast<int>(i) + 1;
  return 0;
}

LRESULT CMainFrame::OnReactivate(WPARAM, LPARAM) {
  CBrevanoApp* app = GetBrevanoApp();
  for (int i = 0; app && i < app->GetSongCount(); ++i)
    if (CMainFrame* frame = app->GetSongFrame(i); frame && frame != this && frame->m_hWnd) frame->ShowFloatingBars(FALSE);
  const int index = m_reactivateIndex;
  m_reactivateIndex = -1;
  const HWND active = ::GetActiveWindow();
  if (active != m_hWnd) {
    CWnd* other = CWnd::FromHandlePermanent(active);
    if (!dynamic_cast<CPinFrame*>(other) && !dynamic_cast<CMainFrame*>(other)) {
      ShowFloatingBars(TRUE);
      RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
    }
    return 0;
  }
  BringWindowToTop();
  if (auto* doc = dynamic_cast<CSongDocument*>(GetActiveDocument())) doc->RaiseRestoredWindows(true);
  if (index > 0) {
    const std::vector<CPluginTable*> windows = PluginWindows();
    if (static_cast<size_t>(index) <= windows.size()) {
      CWnd* frame = CWnd::FromHandlePermanent(windows[static_cast<size_t>(index) - 1]->m_info.window);
      if (frame && !frame->IsIconic()) frame->SetActiveWindow();
    }
  }
  ShowFloatingBars(TRUE);
  return 0;
}

LRESULT CMainFrame::OnQueryEndSession(WPARAM, LPARAM) {
  CBrevanoApp* app = GetBrevanoApp();
  if (!app) return TRUE;
  // Every song may refuse with its save question; those that agree let go of their plug-in views.
  CDocTemplate* songs = app->GetSongTemplate();
  for (POSITION p = songs ? songs->GetFirstDocPosition() : nullptr; p;)
    if (auto* doc = dynamic_cast<CSongDocument*>(songs->GetNextDoc(p))) {
      if (!doc->SaveModified()) return FALSE;
      app->DetachPluginViews(&doc->Song());
    }
  return TRUE;
}

void CMainFrame::OnSettingChange(UINT flags, LPCTSTR section) {
  CFrameWnd::OnSettingChange(flags, section);
  // A size change makes every bar and pane lay itself out in the new metrics.
  CRect r;
  GetWindowRect(&r);
  SetWindowPos(nullptr, 0, 0, r.Width() + 1, r.Height() + 1, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  SetWindowPos(nullptr, 0, 0, r.Width(), r.Height(), SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

LRESULT CMainFrame::OnPower(WPARAM event, LPARAM) {
  if (event != kPowerSuspendRequest) return 0;
  if (CBrevanoApp* app = GetBrevanoApp()) {
    if (CBrevanoDoc* song = app->GetActiveSong()) song->StopAndWait();
    app->DisableAudio();
    app->ReinitDevices(TRUE, kDeviceRemoved, TRUE);
  }
  return kPowerGranted;
}

HRESULT CMainFrame::TranslatePluginKey(MSG* message) {
  // Asked from within a plug-in's page, whose module is the current one: the keys, the store
  // and the application are the program's.
  AFX_MANAGE_STATE(AfxGetStaticModuleState());
  if (!message || message->message < WM_KEYFIRST || message->message > WM_KEYLAST || ::GetCapture()) return E_FAIL;
  MSG forFrame = *message;
  forFrame.hwnd = m_hWnd;
  return TranslateAssignedKey(&forFrame) ? S_OK : E_FAIL;
}

int CMainFrame::OnZoomButton(CWnd* parent, UINT id) {
  auto* frame = dynamic_cast<CMainFrame*>(parent);
  if (!frame) return 0;
  frame->BlockArea().Zoom(static_cast<int>(id));
  return 1;
}

void CMainFrame::EnableSplitterButton(UINT id, BOOL enable) {
  if (m_wndSplitter.m_hWnd) m_wndSplitter.EnableButton(id, enable);
}

void CMainFrame::ResizeParamPane(int pixels) {
  if (!m_wndSplitter.m_hWnd) return;
  int ideal = 0, minimum = 0;
  m_wndSplitter.GetColumnInfo(1, ideal, minimum);
  m_wndSplitter.SetColumnInfo(1, std::max(0, ideal - pixels), minimum);
  m_wndSplitter.RecalcLayout();
  m_wndSplitter.GetColumnInfo(0, ideal, minimum);
  m_wndSplitter.SetColumnInfo(0, std::max(0, ideal + pixels), minimum);
  m_wndSplitter.RecalcLayout();
}

void CMainFrame::RefreshTransportBars() {
  for (CTPToolBar* bar : m_transportOrder)
    if (bar && bar->m_hWnd && bar->IsVisible()) {
      ShowControlBar(bar, FALSE, FALSE);
      ShowControlBar(bar, TRUE, FALSE);
    }
}

LRESULT CMainFrame::OnDeviceChange(WPARAM event, LPARAM data) {
  CBrevanoApp* app = GetBrevanoApp();
  if (!app) return TRUE;
  const auto* header = reinterpret_cast<const DeviceChangeHeader*>(data);
  bool node = header && header->deviceType == kDeviceNodeType && (event == kDeviceArrived || event == kDeviceRemoved);
  CBrevanoDoc* active = app->GetActiveSong();
  if (node && active) active->StopAndWait();
  INT result = 0;
  IEngineLink* engine = app->GetEngineLink();
  if (engine && SUCCEEDED(engine->OnDeviceChange(static_cast<INT>(event), header, &result))) {
    // The engine closed its running device: the song stops and the user hears why.
    if (result & 1) {
      if (active) active->StopAndWait();
      PostMessage(WM_ENGINE_STATUS, 3, 0);
    }
    if (result & static_cast<INT>(0x80000000u)) {
      app->OnDeviceChange(static_cast<UINT>(event), TRUE);
      node = false;
    }
  }
  // A MIDI device changes no audio device count, so its own arrival or removal renews the MIDI ports.
  if (node) app->OnDeviceChange(static_cast<UINT>(event), FALSE);
  // The plug-ins get the event and the data's address, split over two values.
  const auto address = static_cast<uint64_t>(data);
  for (int i = 0; i < app->GetSongCount(); ++i)
    if (CMainFrame* frame = app->GetSongFrame(i))
      if (CBrevanoDoc* song = frame->GetSong()) {
        tagMPNOTIFY rec;
        InitNotifyRecord(&rec);
        rec.kind = MPNOTIFY_DEVICE;
        rec.code = static_cast<DWORD>(event);
        rec.value = static_cast<DWORD>(address);
        rec.level = static_cast<DWORD>(address >> 32);
        FireSongNotify(song, &rec);
      }
  return TRUE;
}
