#include "main/shell/ModalWatcher.h"

#include <algorithm>

#include "main/shell/PluginFrameWnd.h"
#include "platform/afx/ui/App.h"
#include "platform/afx/ui/MessageBoxOwner.h"
#include "platform/afx/ui/Wnd.h"

namespace {
constexpr LONG kTitleBits = 0xC000;

HWND TopLevelOf(HWND window) {
  for (HWND up = window; up;) {
    window = up;
    up = ::GetParent(up);
    if (!up) up = ::GetWindow(window, GW_OWNER);
  }
  return window;
}

BOOL CALLBACK CollectTopLevel(HWND window, LPARAM list) {
  reinterpret_cast<std::vector<HWND>*>(list)->push_back(window);
  return TRUE;
}
}  // namespace

bool CModalDlgCheck::IsModalDialog(HWND window) { return CPinFrame::IsModalFrameDialog(window); }

bool CModalDlgCheck::IsFrameWindow(HWND window) {
  if (!window || !::IsWindow(window)) return false;
  const LONG style = ::GetWindowLong(window, GWL_STYLE);
  return (style & WS_CAPTION) && (style & WS_SYSMENU) && (style & WS_THICKFRAME) && (style & kTitleBits);
}

void CModalDlgCheck::Start() {
  std::lock_guard<std::mutex> g(m_lock);
  if (m_running) return;
  AfxAddModalListener(&CModalDlgCheck::OnModal, this);
  m_running = true;
}

void CModalDlgCheck::Stop() {
  {
    std::lock_guard<std::mutex> g(m_lock);
    if (!m_running) return;
    AfxRemoveModalListener(&CModalDlgCheck::OnModal, this);
    m_running = false;
  }
  // A stop during a dialog gives back what was taken.
  if (IsDialogHandled()) End();
}

void CModalDlgCheck::SetExtraWindow(HWND window) {
  std::lock_guard<std::mutex> g(m_lock);
  m_extra = window;
  if (!window) m_extraDisabled = false;
}

void CModalDlgCheck::AddBar(CControlBar* bar) {
  std::lock_guard<std::mutex> g(m_lock);
  const bool known = std::any_of(m_bars.begin(), m_bars.end(), [bar](const BarEntry& e) { return e.bar == bar; });
  if (bar && !known) m_bars.push_back({bar, nullptr, false});
}

void CModalDlgCheck::RemoveBar(CControlBar* bar) {
  std::lock_guard<std::mutex> g(m_lock);
  m_bars.erase(std::remove_if(m_bars.begin(), m_bars.end(), [bar](const BarEntry& e) { return e.bar == bar; }),
               m_bars.end());
}

bool CModalDlgCheck::IsDialogHandled() const {
  std::lock_guard<std::mutex> g(m_lock);
  return m_handled;
}

void CModalDlgCheck::OnModal(void* self, HWND modal, BOOL begin) {
  auto* watcher = static_cast<CModalDlgCheck*>(self);
  if (begin) {
    watcher->Begin(modal);
    return;
  }
  bool last = false;
  {
    std::lock_guard<std::mutex> g(watcher->m_lock);
    if (watcher->m_depth > 0) last = --watcher->m_depth == 0;
  }
  if (last) watcher->End();
}

void CModalDlgCheck::Begin(HWND modal) {
  std::vector<HWND> windows;
  {
    std::lock_guard<std::mutex> g(m_lock);
    if (m_depth++ > 0) return;  // one dialog at a time: the outermost
    // Message boxes and common dialogs signal without a window: they are modal by nature.
    if (modal && !IsModalDialog(modal)) return;
    m_handled = true;
    // A message box or toolkit dialog disables nothing it sits over: the active window may be
    // another one (a plug-in window the command came from), or none.
    const HWND box = modal ? nullptr : AfxGetMessageBoxOwner();
    m_owner = box ? box : TopLevelOf(modal ? modal : ::GetActiveWindow());
    if (modal && m_owner == modal) m_owner = TopLevelOf(::GetWindow(modal, GW_OWNER));
    m_disabled.clear();
  }
  ::EnumWindows(&CollectTopLevel, reinterpret_cast<LPARAM>(&windows));
  std::vector<HWND> disabled;
  HWND owner;
  {
    std::lock_guard<std::mutex> g(m_lock);
    owner = m_owner;
  }
  for (HWND w : windows)
    if (w != owner && w != modal && IsFrameWindow(w) && ::IsWindowEnabled(w)) {
      ::EnableWindow(w, FALSE);
      disabled.push_back(w);
    }
  HWND extra = nullptr;
  {
    std::lock_guard<std::mutex> g(m_lock);
    m_disabled = disabled;
    extra = m_extra;
  }
  // A message box over the window list belongs to it: disabled with it, the box could never be
  // answered.
  if (extra && extra != owner && ::IsWindow(extra) && ::IsWindowEnabled(extra)) {
    ::EnableWindow(extra, FALSE);
    std::lock_guard<std::mutex> g(m_lock);
    if (m_extra == extra) m_extraDisabled = true;
  }
  HideBars(true);
}

void CModalDlgCheck::End() {
  std::vector<HWND> disabled;
  HWND extra = nullptr;
  {
    std::lock_guard<std::mutex> g(m_lock);
    if (!m_handled) return;
    m_handled = false;
    m_depth = 0;
    disabled.swap(m_disabled);
    if (m_extraDisabled) extra = m_extra;
    m_extraDisabled = false;
    m_owner = nullptr;
  }
  // The windows are handled outside the lock: their handlers may add or remove bars.
  for (HWND w : disabled)
    if (::IsWindow(w)) ::EnableWindow(w, TRUE);
  HideBars(false);
  if (extra && ::IsWindow(extra)) ::EnableWindow(extra, TRUE);
}

bool CModalDlgCheck::TakeBar(const std::vector<CControlBar*>& done, BarEntry* entry) {
  std::lock_guard<std::mutex> g(m_lock);
  for (const BarEntry& e : m_bars)
    if (std::find(done.begin(), done.end(), e.bar) == done.end()) {
      *entry = e;
      return true;
    }
  return false;
}

void CModalDlgCheck::KeepBarState(const BarEntry& entry) {
  std::lock_guard<std::mutex> g(m_lock);
  for (BarEntry& e : m_bars)
    if (e.bar == entry.bar) e = entry;
}

void CModalDlgCheck::HideBars(bool hide) {
  // Docked bars stay as they are. Each bar is taken from the list as it is reached and acted on
  // outside the lock, so a bar that adds or removes bars while it is shown or hidden is safe.
  std::vector<CControlBar*> done;
  BarEntry e{};
  while (TakeBar(done, &e)) {
    done.push_back(e.bar);
    if (hide) {
      if (!e.bar->m_hWnd || !e.bar->IsFloating()) continue;
      CWnd* dock = e.bar->GetParent();
      CWnd* mini = dock ? dock->GetParent() : nullptr;
      if (!mini || !mini->IsWindowVisible()) continue;
      CRect r;
      mini->GetWindowRect(&r);
      if (r.IsRectNull() || r.IsRectEmpty()) continue;
      e.miniFrame = mini->m_hWnd;
      e.hidden = true;
      KeepBarState(e);
      ::SetWindowPos(e.miniFrame, nullptr, 0, 0, 0, 0, SWP_HIDEWINDOW | SWP_NOACTIVATE | SWP_NOZORDER | SWP_NOMOVE | SWP_NOSIZE);
    } else if (e.hidden) {
      const HWND mini = e.miniFrame;
      e.hidden = false;
      e.miniFrame = nullptr;
      KeepBarState(e);
      if (e.bar->m_hWnd && mini && ::IsWindow(mini))
        ::SetWindowPos(mini, nullptr, 0, 0, 0, 0, SWP_SHOWWINDOW | SWP_NOZORDER | SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    }
  }
}
