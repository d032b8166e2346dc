// Mini frames, and the floating frames of docked bars.
#include <QCursor>
#include <QToolTip>
#include <QWidget>

#include <algorithm>
#include <memory>
#include <vector>

#include "platform/afx/ui/App.h"
#include "platform/afx/ui/Controls.h"
#include "platform/afx/ui/Frame.h"
#include "platform/afx/ui/Resource.h"
#include "platform/afx/ui/internal/Internal.h"

using namespace zep::ui;


// ---------------------------------------------------------------- CMiniFrameWnd

IMPLEMENT_DYNCREATE(CMiniFrameWnd, CFrameWnd)
CMiniFrameWnd::CMiniFrameWnd() = default;
BOOL CMiniFrameWnd::Create(LPCTSTR cls, LPCTSTR name, DWORD style, const RECT& r, CWnd* parent, UINT) {
  return CreateEx(0, cls, name, style, r, parent);
}
// WS_CHILD is stripped so that the frame is a top-level window, with the parent as its owner. The
// rectangle's edges become a position and a size: left 10 and right 110 give a width of 100. The
// last argument is ignored.
BOOL CMiniFrameWnd::CreateEx(DWORD ex, LPCTSTR cls, LPCTSTR name, DWORD style, const RECT& r, CWnd* parent, UINT) {
  m_strTitle = name;
  return CWnd::CreateEx(ex | WS_EX_TOOLWINDOW, cls, name, style & ~WS_CHILD, r.left, r.top, r.right - r.left,
                        r.bottom - r.top, parent ? parent->GetSafeHwnd() : nullptr, nullptr, nullptr);
}


// ---------------------------------------------------------------- CMiniDockFrameWnd

IMPLEMENT_DYNCREATE(CMiniDockFrameWnd, CMiniFrameWnd)
BEGIN_MESSAGE_MAP(CMiniDockFrameWnd, CMiniFrameWnd)
  ON_WM_CLOSE()
  ON_WM_LBUTTONDOWN()
  ON_WM_LBUTTONDBLCLK()
  ON_WM_PAINT()
END_MESSAGE_MAP()

namespace {

constexpr int kGripWidth = 8;

// The frame's first bar that can be dragged.
CControlBar* DraggedBar(const CDockBar& dock) {
  // Null entries in the bar array are skipped, and a bar without a dock context cannot be dragged.
  for (INT_PTR i = 0; i < dock.m_arrBars.GetSize(); ++i)
    if (auto* b = static_cast<CControlBar*>(dock.m_arrBars[i]); b && b->m_pDockContext) return b;
  return nullptr;
}

}  // namespace

CMiniDockFrameWnd::CMiniDockFrameWnd() : m_wndDockBar(TRUE) {}

// The frame is made first because the dock bar is its child. The 100 by 40 rectangle is just a
// starting size.
BOOL CMiniDockFrameWnd::Create(CWnd* parent, DWORD) {
  if (!CMiniFrameWnd::CreateEx(0, nullptr, "", WS_POPUP | WS_CAPTION | WS_SYSMENU | MFS_SYNCACTIVE, CRect(0, 0, 100, 40), parent))
    return FALSE;
  m_wndDockBar.m_bFloating = TRUE;
  return m_wndDockBar.Create(this, WS_CHILD | WS_VISIBLE | CBRS_ALIGN_TOP, AFX_IDW_DOCKBAR_FLOAT);
}

// Both caption bits must be set to count as a caption; then no grip is needed and the width is 0,
// which also turns off the grip's painting and mouse handling.
int CMiniDockFrameWnd::GripWidth() const { return (GetStyle() & WS_CAPTION) == WS_CAPTION ? 0 : kGripWidth; }

void CMiniDockFrameWnd::RecalcLayout(BOOL) {
  // Layout can be asked for before both windows exist.
  if (!m_hWnd || !m_wndDockBar.m_hWnd) return;
  CRect r;
  GetClientRect(&r);
  // Clamped so that a client area narrower than the grip gives an empty rectangle, not an inverted
  // one: width 5 puts left at 5, not 8.
  r.left = std::min(r.right, r.left + GripWidth());
  m_wndDockBar.MoveWindow(&r);
  m_wndDockBar.LayoutBars();
}

// Nothing is destroyed, so the bars keep their state and can be shown again.
void CMiniDockFrameWnd::OnClose() {
  // Closing a floating bar hides it (and this frame).
  for (INT_PTR i = 0; i < m_wndDockBar.m_arrBars.GetSize(); ++i)
    if (auto* b = static_cast<CControlBar*>(m_wndDockBar.m_arrBars[i])) b->ShowWindow(SW_HIDE);
  ShowWindow(SW_HIDE);
}

void CMiniDockFrameWnd::OnLButtonDown(UINT flags, CPoint pt) {
  // With a caption the grip width is 0, so no click inside the client area matches and default
  // handling follows.
  CControlBar* bar = pt.x < GripWidth() ? DraggedBar(m_wndDockBar) : nullptr;
  if (!bar) {
    Default();
    return;
  }
  // Dragging goes on outside this window, so the start point is passed in screen coordinates.
  ClientToScreen(&pt);
  bar->m_pDockContext->StartDrag(pt);
}

void CMiniDockFrameWnd::OnLButtonDblClk(UINT flags, CPoint pt) {
  CControlBar* bar = pt.x < GripWidth() ? DraggedBar(m_wndDockBar) : nullptr;
  if (!bar) {
    Default();
    return;
  }
  bar->m_pDockContext->ToggleDocking();
}

void CMiniDockFrameWnd::OnPaint() {
  // Made before the early return, since constructing it validates the window; otherwise WM_PAINT
  // would keep coming.
  CPaintDC dc(this);
  const int grip = GripWidth();
  if (!grip) return;
  CRect r;
  GetClientRect(&r);
  // Two raised ridges, as a docked bar's gripper.
  dc.FillSolidRect(0, 0, grip, r.Height(), ::GetSysColor(COLOR_BTNFACE));
  // Each ridge is 2 wide, covering columns 2-3 and 5-6 of the 8, with 2 pixels left free above and
  // below.
  for (int x : {2, 5}) dc.Draw3dRect(x, 2, 2, r.Height() - 4, ::GetSysColor(COLOR_BTNHIGHLIGHT), ::GetSysColor(COLOR_BTNSHADOW));
}

