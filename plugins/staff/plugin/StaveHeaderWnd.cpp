#include "plugins/staff/plugin/StaveHeaderWnd.h"

#include "plugins/staff/plugin/CaretRollWnd.h"
#include "plugins/staff/plugin/StaffIds.h"
#include "plugins/staff/plugin/StaffPropPage.h"
#include "plugins/staff/plugin/StaffView.h"

BEGIN_MESSAGE_MAP(CStaveHeaderWnd, CRollWnd)
  ON_WM_LBUTTONDOWN()
  ON_WM_RBUTTONDOWN()
END_MESSAGE_MAP()

int CStaveHeaderWnd::RowAt(int y) {
  if (!m_pane) return -1;
  const int s = m_pane->GetStaffSpace();
  for (int r = 0; r < m_pane->GetRowCount(); ++r) {
    const int top = m_pane->GetRowTop(r) - m_originY;
    if (y >= top - 2 * s && y < top + m_pane->GetRowExtent(r) - 2 * s) return r;
  }
  return -1;
}

void CStaveHeaderWnd::Draw(CDC* pDC, const CRect& clip) {
  pDC->FillSolidRect(&clip, ::GetSysColor(COLOR_BTNFACE));
  if (!m_pane) return;
  CRect client;
  GetClientRect(&client);
  const int s = m_pane->GetStaffSpace();
  pDC->SetBkMode(TRANSPARENT);
  for (int r = 0; r < m_pane->GetRowCount(); ++r) {
    const int top = m_pane->GetRowTop(r) - m_originY;
    if (top - 2 * s > clip.bottom || top + 5 * s < clip.top) continue;
    const bool current = r == m_pane->GetCurrentRow();
    if (current) pDC->FillSolidRect(0, top - 2 * s, client.Width(), 8 * s, RGB(255, 255, 255));
    pDC->SetTextColor(current ? RGB(0, 0, 128) : RGB(0, 0, 0));
    pDC->TextOut(4, top - 2 * s, m_pane->GetRowName(r));
    // The staves begin here and go on in the staff pane.
    for (int line = 0; line < 5; ++line) pDC->FillSolidRect(client.Width() / 2, top + line * s, client.Width() - client.Width() / 2, 1, RGB(0, 0, 0));
    pDC->FillSolidRect(client.Width() / 2, top, 1, 4 * s + 1, RGB(0, 0, 0));
  }
}

void CStaveHeaderWnd::OnLButtonDown(UINT, CPoint point) {
  const int row = RowAt(point.y);
  if (row >= 0 && m_view) m_view->SelectTrackEntry(row);
}

void CStaveHeaderWnd::OnRButtonDown(UINT, CPoint point) {
  const int row = RowAt(point.y);
  if (row >= 0 && m_view) m_view->SelectTrackEntry(row);
  if (CMPStaffPropPage* page = m_view ? m_view->Page() : nullptr) {
    ClientToScreen(&point);
    page->ShowContextMenu(zep::staff::IDR_HEADER_MENU, zep::staff::IDR_CONTEXT_MENU, this, point);
  }
}
