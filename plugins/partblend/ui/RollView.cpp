/*
 * Moves the keyboard among a pane's controls and scrolls its canvas, while the derived pane
 * supplies the controls, their placing and the drawing. An arrow command passes from Navigate to
 * MoveFocus, which sets the focus; m_current changes in answer to that, and the pane then scrolls
 * to the new control. Each scroll stores the axis position first, then places the controls, moves
 * the bar and repaints. Vertical scrolling is also passed to the other panes of the splitter row.
 */
#include "plugins/partblend/ui/RollView.h"

#include <algorithm>

#include "framework/view/RollWnd.h"
#include "platform/afx/ui/FrameWnd.h"
#include "platform/afx/ui/SplitterWnd.h"
#include "plugins/partblend/doc/PartBlendIds.h"
#include "plugins/partblend/ui/MixCtl.h"
#include "plugins/partblend/ui/MixLayout.h"

namespace mc = mixcontrols;

BEGIN_MESSAGE_MAP(CRollView, CWnd)
  ON_WM_PAINT()
  ON_WM_ERASEBKGND()
  ON_WM_MOUSEWHEEL()
  ON_WM_SIZE()
  ON_WM_HSCROLL()
  ON_WM_VSCROLL()
  ON_MESSAGE(partblend::kMsgCurrentControl, &CRollView::OnCurrentControl)
END_MESSAGE_MAP()

void CRollView::SetNavigationTables(std::vector<int> rows, std::vector<int> columns) {
  m_rows = std::move(rows);
  m_columns = std::move(columns);
}

// An identifier of 0 means no control, so it fails even if the table holds a 0. The index is
// written only on success.
bool CRollView::FindCurrentIndex(const std::vector<int>& table, int* index) const {
  const int current = CurrentControl();
  const auto at = std::find(table.begin(), table.end(), current);
  if (current == 0 || at == table.end()) return false;
  *index = static_cast<int>(at - table.begin());
  return true;
}

BOOL CRollView::MoveFocus(UINT key) {
  const std::vector<int>& table = key == VK_LEFT || key == VK_RIGHT ? m_rows : m_columns;
  int index = 0;
  if (!FindCurrentIndex(table, &index)) return FALSE;
  const int length = static_cast<int>(table.size());
  // The count of tries bounds the walk: a table whose windows are all hidden ends in FALSE instead
  // of looping for ever.
  for (int tries = 0; tries < length; ++tries) {
    index = mc::NextIndex(key, index, length);
    CWnd* control = GetDlgItem(table[static_cast<size_t>(index)]);
    if (control && control->IsWindowVisible()) {
      control->SetFocus();
      return TRUE;
    }
  }
  return FALSE;
}

BOOL CRollView::Navigate(UINT command) {
  if (!HasNavigation()) return FALSE;
  // A step command counts as taken even when no control is current, so it does not travel on to
  // another handler.
  if (mc::StepOf(command)) {
    int index = 0;
    if (FindCurrentIndex(m_rows, &index) || FindCurrentIndex(m_columns, &index))
      if (CBaseCtl* control = Control(m_current)) control->OnStepCommand(command);
    return TRUE;
  }
  const UINT key = command == partblend::kCmdRight ? VK_RIGHT : command == partblend::kCmdLeft ? VK_LEFT
                   : command == partblend::kCmdUp ? VK_UP : command == partblend::kCmdDown ? VK_DOWN : 0;
  if (!key) return FALSE;
  // The control window that gets the keyboard tells the pane, which makes it current.
  if (MoveFocus(key))
    if (CBaseCtl* control = Control(m_current); control && control->GetParent() == this) {
      ScrollIntoViewVert(control);
      ScrollIntoViewHorz(control);
    }
  return TRUE;
}

void CRollView::UpdateScrollRanges(int, int cy) {
  // The old position is kept because a taller client can lower the maximum and pull the position
  // with it; the canvas is repainted only then.
  const int above = m_vscroll.position;
  mc::UpdateScrollAxis(&m_vscroll, mixlayout::kCanvasHeight, cy);
  SCROLLINFO vertical = ScrollInfo(m_vscroll, cy);
  // Without the shared bar the panes are tall enough: nothing to scroll.
  if (GetScrollBarCtrl(SB_VERT)) SetScrollInfo(SB_VERT, &vertical, TRUE);
  if (m_vscroll.position != above) Invalidate(FALSE);
}

SCROLLINFO CRollView::ScrollInfo(const mc::ScrollAxis& axis, int shown) {
  SCROLLINFO info{};
  info.cbSize = sizeof info;
  info.fMask = SIF_RANGE | SIF_POS | SIF_PAGE;
  // The thumb stops about a page short of nMax, so the page is added to the maximum: 200 with 300
  // pixels shown gives a range of 0 to 500 and a page of 300.
  info.nMax = axis.enabled ? axis.maximum + shown : 1;
  info.nPage = axis.enabled ? static_cast<UINT>(shown) : 0;
  info.nPos = axis.position;
  return info;
}

void CRollView::ShowStatus(int id) {
  const CString text = StatusText(id);
  if (text.IsEmpty()) return;
  if (CFrameWnd* frame = GetParentFrame()) frame->SetMessageText(text);
}

void CRollView::ScrollIntoViewVert(CWnd* control) {
  if (!control || !m_vscroll.enabled) return;
  CRect client, shown;
  GetClientRect(&client);
  control->GetWindowRect(&shown);
  ScreenToClient(&shown);
  int position = m_vscroll.position;
  // The rectangle already includes the present scroll, so the overhang is simply added: at
  // position 50, a bottom at 340 in a client 300 high gives 90. A control overhanging at both ends
  // is aligned by its bottom.
  if (shown.bottom > client.bottom)
    position = std::min(m_vscroll.maximum, position + shown.bottom - client.bottom);
  else if (shown.top < client.top)
    position = std::max(0, position - (client.top - shown.top));
  ScrollToVert(position);
}

void CRollView::OnSize(UINT type, int cx, int cy) {
  CWnd::OnSize(type, cx, cy);
  // The ranges come first, since they may change the position from which PlaceControls works.
  UpdateScrollRanges(cx, cy);
  PlaceControls();
}

void CRollView::OnHScroll(UINT code, UINT position, CScrollBar*) {
  ScrollTo(mc::ScrollPosition(m_scroll, code, static_cast<int>(position)));
}

void CRollView::OnVScroll(UINT code, UINT position, CScrollBar*) {
  ScrollToVert(mc::ScrollPosition(m_vscroll, code, static_cast<int>(position)));
}

// CWnd's scroll calls look up their bar here, which sends vertical ones to the splitter's shared
// bar and leaves horizontal ones with the pane.
CScrollBar* CRollView::GetScrollBarCtrl(int bar) const {
  auto* splitter = dynamic_cast<CSplitterWnd*>(GetParent());
  if (bar != SB_VERT || !splitter) return CWnd::GetScrollBarCtrl(bar);
  return splitter->GetScrollBarCtrl(const_cast<CRollView*>(this), SB_VERT);
}

void CRollView::ScrollToVert(int position) {
  // This test also ends the exchange between the panes: the other pane sends the position back,
  // finds it already stored here and stops. The position must therefore be stored before the
  // message goes out.
  if (position == m_vscroll.position) return;
  m_vscroll.position = position;
  PlaceControls();
  SetScrollPos(SB_VERT, position, TRUE);
  Invalidate(FALSE);
  // The other pane of the row follows: both show the same height.
  if (auto* splitter = dynamic_cast<CSplitterWnd*>(GetParent()))
    for (int col = 0; col < splitter->GetColumnCount(); ++col)
      if (CWnd* other = splitter->GetPane(0, col); other && other != this)
        other->SendMessage(WM_VSCROLL, MAKEWPARAM(SB_THUMBPOSITION, position), 0);
}

void CRollView::ScrollTo(int position) {
  if (position == m_scroll.position) return;
  m_scroll.position = position;
  PlaceControls();
  SetScrollPos(SB_HORZ, position, TRUE);
  Invalidate(FALSE);
}

LRESULT CRollView::OnCurrentControl(WPARAM, LPARAM) { return m_current; }

void CRollView::OnPaint() {
  CPaintDC paint(this);
  PaintThroughMemory(paint, [this](CDC* dc, const CRect&) { DrawContent(*dc); });
}

// TRUE tells Windows that the background is done, so DrawContent has to cover the whole part being
// painted.
BOOL CRollView::OnEraseBkgnd(CDC*) { return TRUE; }

BOOL CRollView::OnMouseWheel(UINT flags, short delta, CPoint point) {
  int index = 0;
  if (FindCurrentIndex(m_rows, &index) || FindCurrentIndex(m_columns, &index)) return TRUE;
  return CWnd::OnMouseWheel(flags, delta, point);
}

void CRollView::CreateTextFont() {
  // The font is made once and then kept; its height is in pixels and does not follow the screen's
  // resolution.
  if (!m_font.GetSafeHandle()) m_font.CreateFont(-10, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, ANSI_CHARSET, 0, 0, 0, 0, "Arial");
}
