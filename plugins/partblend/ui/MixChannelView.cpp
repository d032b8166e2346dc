/*
 * Paints the sixteen strips as columns of text from its own copy, m_strips, which is filled at
 * creation and again at each refresh message; painting itself doesn't ask the document.
 */
#include "plugins/partblend/ui/MixChannelView.h"

#include "platform/afx/ui/Gdi.h"
#include "plugins/partblend/doc/PartBlendIds.h"

BEGIN_MESSAGE_MAP(CMixChannelView, CWnd)
  ON_WM_PAINT()
  ON_MESSAGE(partblend::kMsgRefresh, &CMixChannelView::OnRefresh)
END_MESSAGE_MAP()

BOOL CMixChannelView::Create(CWnd* parent, const RECT& rect, IPartBlendDoc* document) {
  m_document = document;
  if (!CreateEx(0, nullptr, nullptr, WS_CHILD | WS_VISIBLE, rect, parent, 0)) return FALSE;
  ReadStrips();
  return TRUE;
}

void CMixChannelView::ReadStrips() {
  // Without a document, or when a read fails, the strip becomes zeroes, which OnPaint shows as
  // program 1.
  for (int c = 0; c < 16; ++c)
    if (!m_document || FAILED(m_document->GetChannelStrip(c, &m_strips[c]))) m_strips[c] = MIXSTRIP{};
}

LRESULT CMixChannelView::OnRefresh(WPARAM, LPARAM) {
  ReadStrips();
  Invalidate(FALSE);
  return 0;
}

void CMixChannelView::OnPaint() {
  CPaintDC dc(this);
  CRect client;
  GetClientRect(&client);
  dc.FillSolidRect(&client, RGB(48, 48, 56));
  dc.SetBkMode(TRANSPARENT);
  // Whole pixels only: 650 wide gives 40 a column and leaves 10 bare at the right. Under 16 pixels
  // no text is drawn.
  const int width = client.Width() / 16;
  for (int c = 0; c < 16 && width > 0; ++c) {
    const MIXSTRIP& s = m_strips[c];
    CRect column(client.left + c * width, client.top, client.left + (c + 1) * width, client.bottom);
    dc.SetTextColor(s.audible ? RGB(230, 230, 230) : RGB(120, 120, 120));
    CString text;
    text.Format("%d\n\nPrg %d\nMSB %d\nLSB %d\nPan %d\nVol %d\n%s%s", c + 1, s.program + 1, s.bankMsb, s.bankLsb,
                s.pan, s.volume, s.mute ? "M " : "", s.solo ? "S" : "");
    dc.DrawText(text, &column, DT_CENTER);
  }
}
