/*
 * Paints a strip of row labels over a lined background. OnPaint draws the background first, since
 * its fill would cover the labels. The rows are read from m_pane at each paint, and without a pane
 * only the background appears.
 */
#include "framework/ui/ChildHostWnd.h"

#include "framework/ui/EditorBars.h"
#include "framework/view/CondTrackPane.h"
#include "platform/afx/ui/Gdi.h"

namespace {
// A COLORREF holds blue, green, red from the high byte down: kLegendFill is red 0xB6, green 0xBD,
// blue 0xC3.
constexpr COLORREF kLegendFill = 0xC3BDB6, kLegendLines = 0xA29A97, kLabelShadow = 0x675856;
}  // namespace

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

void CChildHostWnd::DrawBackground(CDC* pDC) {
  CRect area;
  GetClientRect(&area);
  if (m_border) {
    CPen black(PS_SOLID, 1, RGB(0, 0, 0));
    CPen* old = pDC->SelectObject(&black);
    pDC->MoveTo(area.right - 1, area.top);
    pDC->LineTo(area.right - 1, area.bottom);
    pDC->MoveTo(area.left, area.bottom - 1);
    pDC->LineTo(area.right, area.bottom - 1);
    pDC->SelectObject(old);
    // The area shrinks by one pixel so that the fill and the lines below do not paint over the
    // border.
    area.right -= 1;
    area.bottom -= 1;
  }
  pDC->FillSolidRect(&area, kLegendFill);
  CPen lines(PS_SOLID, 1, kLegendLines);
  CPen* old = pDC->SelectObject(&lines);
  for (int y = 4; y < area.bottom; y += 4) {
    pDC->MoveTo(area.left, y);
    pDC->LineTo(area.right, y);
  }
  pDC->SelectObject(old);
}

void CChildHostWnd::DrawLabels(CDC* pDC) {
  if (!m_pane) return;
  CFont font;
  CreateLocalizedFont(&font, 9, this, 600, nullptr, "Arial");
  CFont* oldFont = pDC->SelectObject(&font);
  const int oldMode = pDC->SetBkMode(TRANSPARENT);
  CRect client;
  GetClientRect(&client);
  const struct {
    COLORREF colour;
    int right, up;
  } passes[] = {{kLabelShadow, 2, 0}, {RGB(255, 255, 255), 3, 1}};
  // The shadow goes first; the white text then lands one pixel further left and one higher.
  for (const auto& pass : passes) {
    pDC->SetTextColor(pass.colour);
    int top = client.top - pass.up;
    CString label;
    int height = 0;
    // The loop ends when GetItemText returns zero. Heights add up: rows of 16 and 20 pixels start
    // at 0 and 16 below the pass's top.
    for (int i = 0; m_pane->GetItemText(i, &label, &height); ++i) {
      CRect band(client.left, top, client.right - pass.right, top + height);
      pDC->DrawText(label, &band, DT_RIGHT | DT_VCENTER | DT_SINGLELINE);
      top += height;
    }
  }
  pDC->SetBkMode(oldMode);
  // The font must leave the DC before its destructor deletes it.
  pDC->SelectObject(oldFont);
}
