/*
 * Finds a status bar once, at construction, then writes pane texts and a painted progress bar to
 * it. CStatusFileProgress registers itself as the file progress receiver and makes a new
 * CStatusProgress for each Begin, whose destruction clears the display. Without a status bar the
 * calls do nothing.
 */
#include "main/shell/StatusText.h"

#include <algorithm>
#include <climits>

#include "main/shell/BrevanoApp.h"
#include "main/shell/MainFrame.h"
#include "platform/afx/ui/App.h"

CStatusText::CStatusText() {
  CBrevanoApp* app = GetBrevanoApp();
  CMainFrame* frame = nullptr;
  if (app && app->GetActiveSong()) {
    frame = app->GetSongFrameOf(app->GetActiveSong());
  } else if (CWnd* main = AfxGetMainWnd()) {
    frame = dynamic_cast<CMainFrame*>(main);
  }
  // An active song's frame wins; the main window is asked only when no song is active.
  if (frame && frame->m_hWnd && frame->StatusBar().m_hWnd) m_statusBar = &frame->StatusBar();
}

CStatusText::~CStatusText() {
  if (!m_statusBar || !m_statusBar->m_hWnd) return;
  // A painted bar is not in m_panes, so the repaint is what removes it.
  m_statusBar->Invalidate();
  for (int pane : m_panes) m_statusBar->SetPaneText(pane, "");
  m_panes.clear();
}

void CStatusText::SetText(int pane, LPCTSTR text) {
  if (!m_statusBar || pane < 0 || pane >= m_statusBar->GetCount()) return;
  m_statusBar->SetPaneText(pane, text);
  m_statusBar->UpdateWindow();
  m_panes.push_back(pane);
}

void CStatusText::SetTextId(int pane, UINT stringId) {
  CString text;
  text.LoadString(stringId);
  SetText(pane, text);
}

void CStatusProgress::SetRange(int low, int high) {
  // Negative bounds become 0 and a high below low is raised to it: (5, 3) gives 5..5, for which
  // SetPos draws nothing.
  m_low = std::max(low, 0);
  m_high = std::max(std::max(high, 0), m_low);
}

int CStatusProgress::DoneWidth(int position, int width) const {
  if (m_low >= m_high || width <= 0) return 0;
  const int p = std::clamp(position, m_low, m_high);
  // The product is formed in 64 bits so it cannot overflow an int. Position 50 of 0..200 in a
  // width of 120 gives 30.
  return std::min(static_cast<int>(static_cast<long long>(p - m_low) * width / (m_high - m_low)), width);
}

void CStatusProgress::SetPos(int pane, int position) {
  if (!m_statusBar || m_low >= m_high || pane < 0 || pane >= m_statusBar->GetCount()) return;
  CRect r;
  m_statusBar->GetItemRect(pane, &r);
  r.DeflateRect(2, 2);
  const int done = DoneWidth(position, r.Width());
  CClientDC dc(m_statusBar);
  dc.FillSolidRect(r.left, r.top, done, r.Height(), ::GetSysColor(COLOR_ACTIVECAPTION));
  dc.FillSolidRect(r.left + done, r.top, r.Width() - done, r.Height(), ::GetSysColor(COLOR_BTNFACE));
}

CStatusFileProgress::CStatusFileProgress() { SetFileProgress(this); }

CStatusFileProgress::~CStatusFileProgress() {
  // Another receiver may have been set since; that one stays.
  if (GetFileProgress() == this) SetFileProgress(nullptr);
}

void CStatusFileProgress::Begin(UINT textId, ULONGLONG range) {
  m_bar.reset();  // an unfinished copy's panes are blanked first
  m_bar = std::make_unique<CStatusProgress>();
  // A range of 5,000,000,000 is still above INT_MAX after one shift and fits after two, at
  // 1,250,000,000.
  m_shift = 0;
  while ((range >> m_shift) > static_cast<ULONGLONG>(INT_MAX)) ++m_shift;
  m_bar->SetTextId(0, textId);
  m_bar->SetRange(0, static_cast<int>(range >> m_shift));
  m_bar->SetPos(1, 0);
}

void CStatusFileProgress::Step(ULONGLONG done) {
  if (!m_bar) return;
  // The limit is applied before narrowing to int, so a count past the range shows a full bar.
  m_bar->SetPos(1, static_cast<int>(std::min<ULONGLONG>(done >> m_shift, static_cast<ULONGLONG>(m_bar->High()))));
}

void CStatusFileProgress::End() { m_bar.reset(); }
