#include "plugins/piano/KeyboardWnd.h"

#include <algorithm>
#include <cstdio>

#include "framework/view/PaneTracker.h"
#include "framework/view/ScrlPlugView.h"
#include "plugins/piano/NoteRollWnd.h"

namespace {
constexpr bool kBlackKey[12] = {false, true, false, true, false, false, true, false, true, false, true, false};
}

BEGIN_MESSAGE_MAP(CKeyboardWnd, CRollWnd)
  ON_WM_LBUTTONDOWN()
  ON_WM_LBUTTONDBLCLK()
END_MESSAGE_MAP()

int CKeyboardWnd::PitchAt(int y) const { return m_notes->PitchFromY(y + m_originY); }

void CKeyboardWnd::Draw(CDC* pDC, const CRect& clip) {
  const int h = std::max(1, m_notes->GetRowHeight());
  CRect client;
  GetClientRect(&client);
  const int blackWidth = client.Width() * 3 / 5;
  pDC->SetBkMode(TRANSPARENT);
  pDC->SetTextColor(RGB(0, 0, 0));
  for (int pitch = 0; pitch < 128; ++pitch) {
    const int top = (127 - pitch) * h - m_originY;
    if (top + h < clip.top || top > clip.bottom) continue;
    if (kBlackKey[pitch % 12]) {
      pDC->FillSolidRect(0, top, blackWidth, h, RGB(0, 0, 0));
      continue;
    }
    // A white key's lower edge where the next white key begins (E-F and B-C meet flat).
    if (pitch % 12 == 0 || pitch % 12 == 5) pDC->FillSolidRect(0, top + h - 1, client.Width(), 1, RGB(128, 128, 128));
    if (pitch % 12 == 0 && h >= 8) {
      CString name;
      name.Format("C%d", pitch / 12 - (m_notes->m_middleCIsC3 ? 2 : 1));
      CRect text(blackWidth + 2, top, client.Width() - 2, top + h);
      pDC->DrawText(name, &text, DT_RIGHT | DT_VCENTER | DT_SINGLELINE);
    }
  }
  pDC->FillSolidRect(client.right - 1, clip.top, 1, clip.Height(), RGB(128, 128, 128));
  if (m_rangeTop < 0) return;
  // The dragged range: a diamond on the key at each end, joined by a red line at the edge.
  auto centre = [&](int pitch) { return (127 - pitch) * h + h / 2 - m_originY; };
  for (int pitch : {m_rangeTop, m_rangeBottom}) {
    const bool black = kBlackKey[pitch % 12];
    const int x = black ? 64 : 105, y = centre(pitch);
    CPen pen(PS_SOLID, 1, black ? RGB(0, 255, 213) : RGB(255, 106, 0));
    CPen* old = pDC->SelectObject(&pen);
    for (int i = 0; i <= 6; ++i) {
      pDC->MoveTo(x - 6 + i, y + i);
      pDC->LineTo(x + 6 - i, y + i);
      pDC->MoveTo(x - 6 + i, y - i);
      pDC->LineTo(x + 6 - i, y - i);
    }
    pDC->MoveTo(x, y);
    pDC->LineTo(client.right, y);
    pDC->SelectObject(old);
  }
  CPen red(PS_SOLID, 1, RGB(255, 0, 0));
  CPen* old = pDC->SelectObject(&red);
  pDC->MoveTo(client.Width() - 1, centre(m_rangeTop));
  pDC->LineTo(client.Width() - 1, centre(m_rangeBottom));
  pDC->SelectObject(old);
}

void CKeyboardWnd::Play(int pitch) {
  if (pitch == m_sounding) return;
  Stop();
  if (m_notes->SendKey(pitch, TRUE)) m_sounding = pitch;
}

void CKeyboardWnd::Stop() {
  if (m_sounding < 0) return;
  m_notes->SendKey(m_sounding, FALSE);
  m_sounding = -1;
}

void CKeyboardWnd::OnLButtonDown(UINT, CPoint point) {
  m_notes->ClearRange();
  m_anchor = m_rangeTop = m_rangeBottom = PitchAt(point.y);
  Play(m_anchor);
  Invalidate(FALSE);
  CRect client;
  GetClientRect(&client);
  CPaneTracker tracker(this, client, CPaneTracker::kTop | CPaneTracker::kBottom, &OnDragScroll, &OnDragMove);
  POINT end{};
  const BOOL ended = tracker.Track(point.x, point.y, &end);
  Stop();
  // A press without a drag plays the key and selects nothing.
  if (ended && tracker.m_lastY != 0) m_notes->SelectPitchRange(m_rangeBottom, m_rangeTop);
  m_anchor = m_rangeTop = m_rangeBottom = -1;
  Invalidate(FALSE);
}

int CKeyboardWnd::OnDragMove(CRollWnd* pane, int, int y) {
  auto* keys = static_cast<CKeyboardWnd*>(pane);
  const int q = keys->PitchAt(y);
  keys->Play(q);
  keys->m_rangeBottom = std::min(keys->m_anchor, q);
  keys->m_rangeTop = std::max(keys->m_anchor, q);
  keys->Invalidate(FALSE);
  return 0;
}

int CKeyboardWnd::OnDragScroll(CRollWnd* pane, BYTE edges) {
  auto* keys = static_cast<CKeyboardWnd*>(pane);
  if (auto* view = dynamic_cast<CScrlPlugView*>(keys->GetParent()))
    view->OnScrlBarVScroll((edges & CPaneTracker::kTop) ? SB_LINEUP : SB_LINEDOWN, 0);
  if ((edges & CPaneTracker::kTop) && keys->m_rangeTop < 127) keys->Play(++keys->m_rangeTop);
  else if ((edges & CPaneTracker::kBottom) && keys->m_rangeBottom > 0) keys->Play(--keys->m_rangeBottom);
  keys->Invalidate(FALSE);
  keys->UpdateWindow();
  return edges;
}

void CKeyboardWnd::OnLButtonDblClk(UINT, CPoint point) {
  const int pitch = PitchAt(point.y);
  m_notes->SelectPitchRange(pitch, pitch);
}
