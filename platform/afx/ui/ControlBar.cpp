// CControlBar: the bars a frame lays out and docks.
#include <QCursor>
#include <QToolTip>
#include <QWidget>

#include <memory>
#include <vector>

#include "platform/afx/ui/App.h"
#include "platform/afx/ui/Controls.h"
#include "platform/afx/ui/DockContext.h"
#include "platform/afx/ui/Frame.h"
#include "platform/afx/ui/Resource.h"
#include "platform/afx/ui/internal/Internal.h"

using namespace zep::ui;


// ---------------------------------------------------------------- CControlBar

IMPLEMENT_DYNAMIC(CControlBar, CWnd)
BEGIN_MESSAGE_MAP(CControlBar, CWnd)
  ON_MESSAGE(WM_IDLEUPDATECMDUI, &CControlBar::OnIdleUpdateCmdUI)
  ON_WM_LBUTTONDOWN()
  ON_WM_LBUTTONDBLCLK()
  ON_WM_PAINT()
  ON_WM_ERASEBKGND()
END_MESSAGE_MAP()

LRESULT CControlBar::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  // A box or an edit on a bar notifies the bar, its parent; the frame that owns the bar is the
  // one that acts on it, as on a control of its own.
  if (message == WM_COMMAND && lParam) {
    LRESULT result = 0;
    // The bar's own message map gets the command first, and only what it leaves unhandled goes on
    // to the owner.
    if (OnWndMsg(message, wParam, lParam, &result)) return result;
    CWnd* owner = GetOwner();
    // The test against this stops a bar that is its own owner from sending the command to itself
    // without end. With no owner the answer is 0.
    return owner && owner != this ? owner->SendMessage(message, wParam, lParam) : 0;
  }
  return CWnd::WindowProc(message, wParam, lParam);
}

CControlBar::CControlBar() = default;
CControlBar::~CControlBar() {
  // The drag context goes first, then the frame and the dock bar drop their pointers to this bar,
  // so neither keeps a dangling entry. The dock bar is told only while its window exists.
  delete m_pDockContext;
  if (m_pDockSite) m_pDockSite->RemoveControlBar(this);
  if (m_pDockBar && ::IsWindow(m_pDockBar->m_hWnd)) m_pDockBar->RemoveControlBar(this);
}

void CControlBar::PostNcDestroy() {
  // Only bars marked m_bAutoDelete free themselves here. Nothing may touch the object after this
  // line.
  if (m_bAutoDelete) delete this;
}

CSize CControlBar::CalcFixedLayout(BOOL, BOOL horz) {
  CRect r;
  GetWindowRect(&r);
  // The length along the docking edge is given as 32767, meaning as long as there is room, and the
  // other side keeps the window's present size. A bar 300 wide and 26 high answers 32767 x 26 when
  // horizontal and 300 x 32767 when vertical.
  return horz ? CSize(32767, r.Height()) : CSize(r.Width(), 32767);
}

void CControlBar::EnableDocking(DWORD style) {
  m_dwDockStyle = style;
  // A site set earlier is kept, so a repeated call changes the allowed sides but neither the frame
  // nor an existing drag context.
  if (!m_pDockSite) m_pDockSite = GetParentFrame();
  if (!m_pDockContext && (style & CBRS_ALIGN_ANY)) m_pDockContext = new CDockContext(this);
}

void CControlBar::OnLButtonDown(UINT flags, CPoint pt) {
  if (!m_pDockContext) {
    Default();
    return;
  }
  ClientToScreen(&pt);
  m_pDockContext->StartDrag(pt);
}

void CControlBar::OnLButtonDblClk(UINT flags, CPoint pt) {
  if (!m_pDockContext) {
    Default();
    return;
  }
  m_pDockContext->ToggleDocking();
}

void CControlBar::SetBarStyle(DWORD s) {
  m_dwStyle = s;
  Invalidate();
}

BOOL CControlBar::IsFloating() const { return m_pDockBar && m_pDockBar->m_bFloating; }
BOOL CControlBar::IsVisible() const { return (GetStyle() & WS_VISIBLE) != 0; }
CFrameWnd* CControlBar::GetDockingFrame() const {
  CFrameWnd* f = GetParentFrame();
  // A floating bar's parent frame is the small floating one, so one more step up reaches the frame
  // it docks to. The stored site serves only when the parent chain gives nothing.
  if (f && f->IsKindOf(RUNTIME_CLASS(CMiniDockFrameWnd))) f = f->GetParentFrame();
  if (!f && m_pDockSite) f = m_pDockSite;
  return f;
}
void CControlBar::SetBorders(int l, int t, int r, int b) {
  m_cxLeftBorder = l;
  m_cyTopBorder = t;
  m_cxRightBorder = r;
  m_cyBottomBorder = b;
}

LRESULT CControlBar::OnIdleUpdateCmdUI(WPARAM wp, LPARAM) {
  CFrameWnd* target = m_pDockSite ? m_pDockSite : GetDockingFrame();
  if (target && (GetStyle() & WS_VISIBLE)) OnUpdateCmdUI(target, static_cast<BOOL>(wp));
  return 0;
}

void CControlBar::OnPaint() {
  CPaintDC dc(this);
  DoPaint(&dc);
}
BOOL CControlBar::OnEraseBkgnd(CDC* dc) {
  CRect r;
  GetClientRect(&r);
  dc->FillSolidRect(&r, ::GetSysColor(COLOR_BTNFACE));
  return TRUE;
}
void CControlBar::DoPaint(CDC* dc) {
  CRect r;
  GetClientRect(&r);
  if (m_dwStyle & CBRS_BORDER_TOP) dc->FillSolidRect(r.left, r.top, r.Width(), 1, ::GetSysColor(COLOR_BTNHIGHLIGHT));
  if (m_dwStyle & CBRS_BORDER_BOTTOM) dc->FillSolidRect(r.left, r.bottom - 1, r.Width(), 1, ::GetSysColor(COLOR_BTNSHADOW));
}

