// The application's arrangement of the active song's windows: the layout entries (entry n
// applies the system store's layout n, then the main window lists the song's plug-in windows
// again), cascade, the two tilings and Close All over the song's plug-in frames and the main
// window. The step input the plug-ins and the step recorder read from the main window.
#include "main/shell/BrevanoApp.h"
#include "main/shell/MainFrame.h"
#include "main/shell/PluginFrameWnd.h"
#include "main/trackwin/WindowLayout.h"

void CBrevanoApp::OnApplyWindowLayout(UINT id) {
  CSystemStore* store = GetSystemStore();
  if (!store) return;
  CWindowLayoutList::FromStore(store->m_layouts).Apply(static_cast<int>(id) - 32840, ProgramLayoutTarget());
  if (auto* frame = dynamic_cast<CMainFrame*>(AfxGetMainWnd())) frame->RebuildWindowMenu();
}

std::vector<CPinFrame*> CBrevanoApp::ActiveSongPinFrames() const {
  std::vector<CPinFrame*> frames;
  CMainFrame* main = GetActiveSong() ? GetSongFrameOf(GetActiveSong()) : nullptr;
  if (!main || !main->m_hWnd) return frames;
  for (CPluginTable* instance : main->PluginWindows())
    if (CPinFrame* pin = CPluginFrame::FromWindow(instance->m_info.window); pin && pin->m_hWnd) frames.push_back(pin);
  return frames;
}

namespace {
CRect WorkArea() {
  CRect area(0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN));
  SystemParametersInfo(SPI_GETWORKAREA, 0, &area, 0);
  return area;
}

void Place(CWnd* window, int x, int y, int cx, int cy) {
  if (window && window->m_hWnd) window->SetWindowPos(nullptr, x, y, cx, cy, SWP_NOZORDER | SWP_NOACTIVATE);
}
}  // namespace

// The rectangles start at the work area's top left, which a desktop's panel may move from the
// screen's.
void CBrevanoApp::OnCascadeWindows() {
  if (!GetActiveSong()) return;
  const CRect area = WorkArea();
  const int cx = area.Width() - area.Width() / 10, cy = area.Height() - area.Height() / 10;
  const int dx = GetSystemMetrics(SM_CXFRAME) + 16, dy = GetSystemMetrics(SM_CYFRAME) + GetSystemMetrics(SM_CYCAPTION);
  int x = area.left, y = area.top;
  for (CPinFrame* frame : ActiveSongPinFrames()) {
    Place(frame, x, y, cx, cy);
    x += dx;
    y += dy;
  }
  Place(m_pMainWnd, x, y, cx, cy);
}

void CBrevanoApp::OnTileWindows(UINT id) {
  if (!GetActiveSong()) return;
  const CRect area = WorkArea();
  const std::vector<CPinFrame*> frames = ActiveSongPinFrames();
  const int parts = static_cast<int>(frames.size()) + 1;
  const int x = area.left, y = area.top;
  if (id == 57651) {  // bands one above the other
    const int band = area.Height() / parts;
    Place(m_pMainWnd, x, y, area.Width(), band);
    for (int i = 0; i < parts - 1; ++i) Place(frames[static_cast<size_t>(i)], x, y + (i + 1) * band, area.Width(), band);
  } else {  // columns side by side
    const int column = area.Width() / parts;
    Place(m_pMainWnd, x, y, column, area.Height());
    for (int i = 0; i < parts - 1; ++i) Place(frames[static_cast<size_t>(i)], x + (i + 1) * column, y, column, area.Height());
  }
}

void CBrevanoApp::OnCloseAllWindows() {
  for (CPinFrame* frame : ActiveSongPinFrames()) frame->SendMessage(WM_CLOSE, 0, 0);
}

void CBrevanoApp::GetStepInput(StepInput* out) const {
  *out = {};
  auto* main = dynamic_cast<CMainFrame*>(m_pMainWnd);
  if (!main || !main->m_hWnd) return;
  const StepNote note = main->StepNoteLength();
  *out = {note.step, note.gate, note.velocity};
}

void CBrevanoApp::GetStepSettings(StepSettings* out) const {
  StepInput input;
  GetStepInput(&input);
  if (!input.length) return CAppServices::GetStepSettings(out);
  *out = {input.gate, input.length, static_cast<BYTE>(input.velocity), 64};
}
