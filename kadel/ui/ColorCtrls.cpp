/*
 * Two static controls that paint themselves and tell their parent of a left press. Each colour
 * setter stores its value and calls the shared Repaint; the paint handlers read the stored
 * colours, so a colour set before the window exists shows at the first paint. The frame also
 * invalidates the windows registered on it after each paint, since its fill covers them.
 */
#include "kadel/ui/ColorCtrls.h"

namespace zep::kadel::ui {

BEGIN_MESSAGE_MAP(CKadelColorStatic, CStatic)
  ON_WM_LBUTTONDOWN()
END_MESSAGE_MAP()

CKadelColorStatic::CKadelColorStatic(UINT clickMessage)
    : m_textColor(::GetSysColor(COLOR_WINDOWTEXT)), m_bkColor(::GetSysColor(COLOR_BTNFACE)),
      m_clickMessage(clickMessage) {}

void CKadelColorStatic::Repaint() {
  if (!GetSafeHwnd()) return;
  Invalidate(TRUE);
  // Invalidate only marks the area; UpdateWindow makes the paint happen before the setter returns.
  UpdateWindow();
}

void CKadelColorStatic::OnLButtonDown(UINT flags, CPoint point) {
  // Sent, not posted: the parent has finished with the click before the stock handling runs.
  // wParam holds a CKadelColorStatic pointer, so the parent must cast to that type first.
  if (CWnd* parent = GetParent()) parent->SendMessage(m_clickMessage, reinterpret_cast<WPARAM>(this), 0);
  CStatic::OnLButtonDown(flags, point);
}

BEGIN_MESSAGE_MAP(CKadelColorPanel, CKadelColorStatic)
  ON_WM_PAINT()
END_MESSAGE_MAP()

BOOL CKadelColorPanel::SetBkColor(COLORREF color) {
  m_bkColor = color;
  m_customBk = TRUE;
  Repaint();
  return TRUE;
}

int CKadelColorPanel::SetChild(int index, CWnd* child) {
  // An index outside 0 to 9 stores nothing, yet comes back unchanged. The window is only pointed
  // to, not owned.
  if (index >= 0 && index < 10) m_children[index] = child;
  return index;
}

void CKadelColorPanel::OnPaint() {
  CPaintDC dc(this);
  CRect r;
  GetClientRect(&r);
  // The frame's colour (the dialog's until one is set) inside a sunken edge.
  CBrush brush(m_bkColor);
  dc.FillRect(&r, &brush);
  dc.Draw3dRect(&r, ::GetSysColor(COLOR_BTNSHADOW), ::GetSysColor(COLOR_BTNHIGHLIGHT));
  // The controls on the frame are drawn again over the new background.
  for (CWnd* child : m_children)
    if (child && child->GetSafeHwnd()) child->Invalidate(TRUE);
}

BEGIN_MESSAGE_MAP(CKadelColorLabel, CKadelColorStatic)
  ON_WM_PAINT()
  ON_MESSAGE(WM_SETTEXT, &CKadelColorLabel::OnSetText)
END_MESSAGE_MAP()

LRESULT CKadelColorLabel::OnSetText(WPARAM, LPARAM) {
  // The stock handling stores the new text first, so the paint that follows reads it with
  // GetWindowText.
  const LRESULT done = Default();
  Invalidate(TRUE);
  return done;
}

BOOL CKadelColorLabel::SetColors(COLORREF text, COLORREF back) {
  m_textColor = text;
  m_bkColor = back;
  Repaint();
  return TRUE;
}

void CKadelColorLabel::OnPaint() {
  CPaintDC dc(this);
  CRect r;
  GetClientRect(&r);
  CBrush brush(m_bkColor);
  dc.FillRect(&r, &brush);
  CString text;
  GetWindowText(text);
  dc.SetTextColor(m_textColor);
  dc.SetBkMode(TRANSPARENT);
  if (CWnd* parent = GetParent())
    if (CFont* font = parent->GetFont()) dc.SelectObject(font);
  dc.DrawText(text, &r, DT_LEFT | DT_VCENTER | DT_SINGLELINE);
}

}  // namespace zep::kadel::ui
