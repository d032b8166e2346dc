#include "framework/ui/ChildHostWnd.h"

#include "platform/afx/ui/Gdi.h"

BEGIN_MESSAGE_MAP(CChildHostWnd, CWnd)
  ON_WM_PAINT()
END_MESSAGE_MAP()

BOOL CChildHostWnd::Create(CWnd* parent, const RECT& rect, int border, DWORD style) {
  m_border = border;
  return CreateEx(0, nullptr, nullptr, style, rect, parent, 0);
}

void CChildHostWnd::OnPaint() {
  CPaintDC dc(this);
  DrawBackground(&dc);
  DrawLabels(&dc);
}
