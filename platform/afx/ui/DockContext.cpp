// CDockContext: dragging a bar between dock bars and floating frames.
#include "platform/afx/ui/DockContext.h"

#include "platform/afx/ui/Frame.h"
#include "platform/afx/ui/MessageLoop.h"

namespace {

// Both arrays share one index, so entry i of each must name the same side. The order also sets
// which side CanDock tries first.
constexpr DWORD kSideAligns[4] = {CBRS_ALIGN_TOP, CBRS_ALIGN_BOTTOM, CBRS_ALIGN_LEFT, CBRS_ALIGN_RIGHT};
constexpr UINT kSideIds[4] = {AFX_IDW_DOCKBAR_TOP, AFX_IDW_DOCKBAR_BOTTOM, AFX_IDW_DOCKBAR_LEFT,
                              AFX_IDW_DOCKBAR_RIGHT};

bool DockHorizontal(DWORD style) { return (style & CBRS_ORIENT_HORZ) != 0; }

// The screen point of a mouse message taken from the queue.
CPoint DockMessagePoint(const MSG& m) {
  // The casts to short keep the sign: 0xFFFF becomes -1, not 65535. Captured mouse moves can lie
  // left of or above the window.
  POINT p{static_cast<short>(m.lParam & 0xFFFF), static_cast<short>((m.lParam >> 16) & 0xFFFF)};
  if (m.hwnd) ::ClientToScreen(m.hwnd, &p);
  return CPoint(p.x, p.y);
}

}  // namespace

// A null bar is accepted and leaves the site null too; StartDrag and ToggleDocking then return at
// once.
CDockContext::CDockContext(CControlBar* bar) : m_pBar(bar), m_pDockSite(bar ? bar->m_pDockSite : nullptr) {
  m_dwMRUFloatStyle = CBRS_ALIGN_TOP;
}

CDockContext::~CDockContext() = default;

// Runs the whole drag: it returns after Track has seen the drop, a cancel or the loss of the
// capture.
void CDockContext::StartDrag(CPoint pt) {
  if (!m_pBar || !m_pBar->m_hWnd) return;
  HWND capture = ::GetCapture();
  if (capture && capture != m_pBar->m_hWnd) return;
  // The bar may have had no site when this context was made, so it is looked up again here.
  if (!m_pDockSite) m_pDockSite = m_pBar->m_pDockSite ? m_pBar->m_pDockSite : m_pBar->GetDockingFrame();
  if (!m_pDockSite) return;
  m_dwStyle = m_pBar->GetBarStyle();
  m_dwDockStyle = m_pBar->m_dwDockStyle;
  m_bDragging = TRUE;
  m_bFlip = m_bForceFrame = FALSE;
  // Takes the capture, which must be held before Track because its loop runs only while the bar
  // has it.
  InitLoop();

  // Both outlines start at the bar's corner, each in its own orientation's size, moved so that
  // the point lies inside them.
  CRect rect;
  m_pBar->GetWindowRect(&rect);
  CSize horz = m_pBar->CalcFixedLayout(FALSE, TRUE);
  CSize vert = m_pBar->CalcFixedLayout(FALSE, FALSE);
  // A stretching bar reports 32767 along its side; its present window size gives a usable outline
  // instead.
  if (horz.cx >= 32767) horz.cx = rect.Width();
  if (vert.cy >= 32767) vert.cy = rect.Height();
  m_rectDragHorz = CRect(rect.TopLeft(), horz);
  m_rectDragVert = CRect(rect.TopLeft(), vert);
  for (CRect* r : {&m_rectDragHorz, &m_rectDragVert}) {
    // The right edge is exclusive, hence the added 1: with right at 300 and the point at 350, the
    // outline moves by 51 to end at 351 and just covers the point.
    if (pt.x >= r->right) r->OffsetRect(pt.x - r->right + 1, 0);
    if (pt.y >= r->bottom) r->OffsetRect(0, pt.y - r->bottom + 1);
  }
  // The floating frame's outline adds its borders and caption.
  const int border = 3;
  int caption = ::GetSystemMetrics(SM_CYSMCAPTION);
  m_rectFrameDragHorz = m_rectDragHorz;
  m_rectFrameDragVert = m_rectDragVert;
  m_rectFrameDragHorz.InflateRect(border, border + caption, border, border);
  m_rectFrameDragVert.InflateRect(border, border + caption, border, border);
  AdjustOutlines();

  m_ptLast = pt;
  m_dwOverDockStyle = CanDock();
  DrawFocusRect();
  Track();
}

// All four outlines move by the same step, so they keep their place relative to the pointer
// whichever one is in use.
void CDockContext::Move(CPoint pt) {
  CSize offset = pt - m_ptLast;
  m_rectDragHorz.OffsetRect(offset);
  m_rectDragVert.OffsetRect(offset);
  m_rectFrameDragHorz.OffsetRect(offset);
  m_rectFrameDragVert.OffsetRect(offset);
  m_ptLast = pt;
  // Zero means the bar will float; holding Ctrl forces that even over a dock bar.
  m_dwOverDockStyle = m_bForceFrame ? 0 : CanDock();
  DrawFocusRect();
}

// Control forces floating and Shift swaps the orientation while held. The target is worked out
// again at once, so the outline changes without a mouse move.
void CDockContext::OnKey(int nChar, BOOL bDown) {
  if (nChar == VK_CONTROL) {
    m_bForceFrame = bDown;
    m_dwOverDockStyle = m_bForceFrame ? 0 : CanDock();
    DrawFocusRect();
  } else if (nChar == VK_SHIFT) {
    m_bFlip = bDown;
    DrawFocusRect();
  }
}

void CDockContext::EndDrag() {
  // Gives up the capture before the bar changes parent. The target found by the last move or key
  // survives this call and is used below.
  CancelLoop();
  if (m_dwOverDockStyle) {
    CDockBar* dock = GetDockBar(m_dwOverDockStyle);
    if (dock) {
      CRect rect = (m_dwOverDockStyle & CBRS_ORIENT_VERT) ? m_rectDragVert : m_rectDragHorz;
      m_uMRUDockID = static_cast<UINT>(dock->GetDlgCtrlID());
      m_rectMRUDockPos = rect;
      // Kept relative to the dock bar, so the place still fits after the frame has moved;
      // ToggleDocking turns it back into screen coordinates.
      dock->ScreenToClient(&m_rectMRUDockPos);
      m_pDockSite->DockControlBar(m_pBar, dock, &rect);
      m_pDockSite->RecalcLayout();
      return;
    }
  }
  // Shift swaps the orientation: a horizontal bar floats vertically and a vertical one
  // horizontally. A bar with CBRS_SIZE_DYNAMIC stays horizontal either way.
  bool horz = (m_dwStyle & CBRS_SIZE_DYNAMIC) || (DockHorizontal(m_dwStyle) && !m_bFlip) ||
              (!DockHorizontal(m_dwStyle) && m_bFlip);
  m_dwMRUFloatStyle = (horz ? CBRS_ALIGN_TOP : CBRS_ALIGN_LEFT) | (m_dwDockStyle & CBRS_FLOAT_MULTI);
  // The corner comes from the frame outline, which includes border and caption, because the
  // position is that of the floating window.
  m_ptMRUFloatPos = horz ? m_rectFrameDragHorz.TopLeft() : m_rectFrameDragVert.TopLeft();
  m_pDockSite->FloatControlBar(m_pBar, m_ptMRUFloatPos, m_dwMRUFloatStyle);
}

// Switches between docked and floating without a drag, using the places remembered from earlier
// moves.
void CDockContext::ToggleDocking() {
  if (!m_pBar) return;
  if (!m_pDockSite) m_pDockSite = m_pBar->m_pDockSite ? m_pBar->m_pDockSite : m_pBar->GetDockingFrame();
  if (!m_pDockSite) return;
  if (m_pBar->IsFloating()) {
    // A bar that allows no side has nowhere to dock, so it stays floating.
    if (!(m_pBar->m_dwDockStyle & CBRS_ALIGN_ANY)) return;
    CRect rect = m_rectMRUDockPos;
    CDockBar* dock = nullptr;
    if (m_uMRUDockID) {
      dock = static_cast<CDockBar*>(m_pDockSite->GetControlBar(m_uMRUDockID));
      if (dock) dock->ClientToScreen(&rect);
    }
    m_pDockSite->ReDockControlBar(m_pBar, dock, m_uMRUDockID ? &rect : nullptr);
    m_pDockSite->RecalcLayout();
  } else {
    CPoint pt = m_ptMRUFloatPos;
    // A negative coordinate counts as no remembered place, and the bar then floats where it is
    // now.
    if (pt.x < 0 || pt.y < 0) {
      CRect rect;
      m_pBar->GetWindowRect(&rect);
      pt = rect.TopLeft();
      if (m_pBar->m_pDockBar) {
        // Remember the docked place for the way back.
        m_uMRUDockID = static_cast<UINT>(m_pBar->m_pDockBar->GetDlgCtrlID());
        m_rectMRUDockPos = rect;
        m_pBar->m_pDockBar->ScreenToClient(&m_rectMRUDockPos);
      }
    } else if (m_pBar->m_pDockBar && !m_pBar->m_pDockBar->m_bFloating) {
      // The docked place is saved here too, so the next toggle can bring the bar back to it.
      CRect rect;
      m_pBar->GetWindowRect(&rect);
      m_uMRUDockID = static_cast<UINT>(m_pBar->m_pDockBar->GetDlgCtrlID());
      m_rectMRUDockPos = rect;
      m_pBar->m_pDockBar->ScreenToClient(&m_rectMRUDockPos);
    }
    m_pDockSite->FloatControlBar(m_pBar, pt, m_dwMRUFloatStyle);
  }
}

void CDockContext::InitLoop() {
  m_rectLast.SetRectEmpty();
  m_sizeLast = CSize(0, 0);
  m_bDitherLast = FALSE;
  m_pBar->SetCapture();
}

void CDockContext::CancelLoop() {
  DrawFocusRect(TRUE);
  // Releases the capture only if the bar still holds it, so one that another window has taken is
  // not lost.
  if (m_pBar && ::GetCapture() == m_pBar->m_hWnd) ::ReleaseCapture();
  m_bDragging = FALSE;
}

// A nested message loop that ends as soon as the bar loses the capture or its window. TRUE means
// the button was released; a cancel, quit or lost capture gives FALSE and leaves the bar where it
// was.
BOOL CDockContext::Track() {
  while (m_pBar->m_hWnd && ::GetCapture() == m_pBar->m_hWnd) {
    MSG msg;
    BOOL got = ::GetMessage(&msg, nullptr, 0, 0);
    if (got != TRUE) {
      // This loop has swallowed the quit message, so it is posted again for the outer loop to end
      // the program.
      if (got == FALSE) ::PostQuitMessage(static_cast<int>(msg.wParam));
      break;
    }
    switch (msg.message) {
      case WM_LBUTTONUP:
        if (m_bDragging) EndDrag();
        else CancelLoop();
        return TRUE;
      case WM_MOUSEMOVE:
        if (m_bDragging) Move(DockMessagePoint(msg));
        break;
      case WM_KEYUP:
        if (m_bDragging) OnKey(static_cast<int>(msg.wParam), FALSE);
        break;
      case WM_KEYDOWN:
        if (m_bDragging) OnKey(static_cast<int>(msg.wParam), TRUE);
        if (msg.wParam == VK_ESCAPE) {
          CancelLoop();
          return FALSE;
        }
        break;
      case WM_RBUTTONDOWN:
        CancelLoop();
        return FALSE;
      default:
        if (DispatchesDuringDrag(msg)) ::DispatchMessage(&msg);
        break;
    }
  }
  CancelLoop();
  return FALSE;
}

void CDockContext::DrawFocusRect(BOOL remove) {
  if (remove) {
    m_rectLast.SetRectEmpty();
    return;
  }
  // Over a dock bar its side decides. Otherwise the test is true for a horizontal bar with Shift
  // held and for a vertical one without it.
  bool vert = m_dwOverDockStyle ? (m_dwOverDockStyle & CBRS_ORIENT_VERT) != 0
                                : (DockHorizontal(m_dwStyle) == static_cast<bool>(m_bFlip));
  m_rectLast = m_dwOverDockStyle ? (vert ? m_rectDragVert : m_rectDragHorz)
                                 : (vert ? m_rectFrameDragVert : m_rectFrameDragHorz);
  ++m_nOutlineDraws;
}

// Widens a thin dock bar inwards to 8 pixels: an empty top one at 100 covers 100 to 108, an empty
// bottom one at 500 covers 492 to 500.
CRect CDockContext::DockTargetRect(CDockBar* dock, DWORD align) {
  CRect r;
  dock->GetWindowRect(&r);
  // An empty dock bar still takes bars dropped on a band along its side of the frame.
  if (align & CBRS_ORIENT_HORZ) {
    if (r.Height() < 8) {
      if (align & CBRS_ALIGN_TOP) r.bottom = r.top + 8;
      else r.top = r.bottom - 8;
    }
  } else if (r.Width() < 8) {
    if (align & CBRS_ALIGN_LEFT) r.right = r.left + 8;
    else r.left = r.right - 8;
  }
  return r;
}

// Returns the first allowed side whose band overlaps the outline, so at a corner top or bottom
// wins over left or right. Each side is tested with the outline in its own orientation. Zero means
// none.
DWORD CDockContext::CanDock() {
  if (!m_pDockSite) return 0;
  for (int i = 0; i < 4; ++i) {
    DWORD align = kSideAligns[i];
    if (!(m_dwDockStyle & align)) continue;
    auto* dock = static_cast<CDockBar*>(m_pDockSite->GetControlBar(kSideIds[i]));
    if (!dock || !dock->m_hWnd) continue;
    CRect target = DockTargetRect(dock, align);
    CRect outline = (align & CBRS_ORIENT_HORZ) ? m_rectDragHorz : m_rectDragVert;
    CRect both;
    if (both.IntersectRect(&target, &outline)) return align;
  }
  return 0;
}

// The result can be null, and EndDrag then floats the bar instead.
CDockBar* CDockContext::GetDockBar(DWORD over) {
  if (!m_pDockSite) return nullptr;
  for (int i = 0; i < 4; ++i)
    if (over & kSideAligns[i]) return static_cast<CDockBar*>(m_pDockSite->GetControlBar(kSideIds[i]));
  return nullptr;
}
