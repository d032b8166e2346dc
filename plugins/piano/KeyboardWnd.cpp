#include "plugins/piano/KeyboardWnd.h"

#include <algorithm>

#include "plugins/piano/NoteRollWnd.h"

namespace {
constexpr bool kBlackKey[12] = {false, true, false, true, false, false, true, false, true, false, true, false};
}

BEGIN_MESSAGE_MAP(CKeyboardWnd, CRollWnd)
  ON_WM_LBUTTONDOWN()
  ON_WM_LBUTTONUP()
  ON_WM_MOUSEMOVE()
  ON_WM_LBUTTONDBLCLK()
  ON_WM_CAPTURECHANGED()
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
  m_pressPitch = PitchAt(point.y);
  m_moved = false;
  Play(m_pressPitch);
  SetCapture();
}

void CKeyboardWnd::OnMouseMove(UINT, CPoint point) {
  if (m_pressPitch < 0 || GetCapture() != this) return;
  const int pitch = PitchAt(point.y);
  if (pitch != m_pressPitch) m_moved = true;
  Play(pitch);
}

void CKeyboardWnd::OnLButtonUp(UINT, CPoint point) {
  const int from = m_pressPitch;
  m_pressPitch = -1;
  if (GetCapture() == this) ReleaseCapture();
  Stop();
  // A press without a drag plays the key and selects nothing.
  if (from >= 0 && (m_moved || PitchAt(point.y) != from)) m_notes->SelectPitchRange(from, PitchAt(point.y));
}

void CKeyboardWnd::OnCaptureChanged(CWnd*) {
  if (m_pressPitch < 0) return;
  m_pressPitch = -1;
  Stop();
}

void CKeyboardWnd::OnLButtonDblClk(UINT, CPoint point) {
  const int pitch = PitchAt(point.y);
  m_notes->SelectPitchRange(pitch, pitch);
}
