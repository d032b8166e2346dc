/*
 * Draws the piano keys beside the note pane and turns mouse presses on them into sound and pitch
 * selections. Row height, sounding and selecting all go through m_notes, and row 0 is pitch 127,
 * so pitches fall as y grows. A press starts a tracker whose callbacks update the range and the
 * sounding key; the selection is made only once tracking has ended.
 */
#include "plugins/piano/KeyboardWnd.h"

#include <algorithm>
#include <cstdio>

#include "framework/view/PaneTracker.h"
#include "framework/view/ScrlPlugView.h"
#include "plugins/piano/NoteRollWnd.h"
#include "plugins/piano/PianoIds.h"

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
  const int oy = m_originY;
  pDC->FillSolidRect(&clip, RGB(255, 255, 255));
  if (h <= 4) {
    // Too small for keys: a line at every C.
    CPen grey(PS_SOLID, 1, RGB(192, 192, 192));
    CPen* old = pDC->SelectObject(&grey);
    // The first visible row. Line i stands for pitch 127 - r0 - i, so from the top of the range
    // the first line is at i = 7, pitch 120; the bound 128 - r0 stops after pitch 0.
    const int r0 = oy / h;
    for (int i = 0; i < std::min(128 - r0, clip.bottom / h + 1); ++i) {
      if ((127 - r0 - i) % 12 != 0) continue;
      pDC->MoveTo(std::max<int>(clip.left, 0), i * h);
      pDC->LineTo(clip.right, i * h);
    }
    pDC->SelectObject(old);
    DrawLabels(pDC, clip, h);
    DrawRange(pDC);
    return;
  }
  // Loaded at the first draw that needs it and kept. If loading fails, the names and the range are
  // still drawn on white.
  if (!m_keys.GetSafeHandle()) m_keys.LoadBitmap(zep::piano::IDB_KEYS);
  CDC source;
  if (m_keys.GetSafeHandle() && source.CreateCompatibleDC(pDC)) {
    CBitmap* old = source.SelectObject(&m_keys);
    const int x = std::max<int>(clip.left, 0), w = kKeysWidth - x;
    // The top octave has eight keys, G to C: the picture's lower 80 rows.
    int filled = 0;
    // The picture starts at B, so the four semitones above G, 40 rows, are left out. With 10-pixel
    // rows and an origin of 30, skip is 30: picture rows 70 to 119 fill the top 50 pixels.
    if (oy < 8 * h) {
      const int skip = oy / h * 10;
      pDC->StretchBlt(x, 0, w, 8 * h - oy, &source, x, 40 + skip, w, 80 - skip, SRCCOPY);
      filled = 8 * h - oy;
    }
    // Ten full octaves follow the eight top keys: 8 + 10 * 12 = 128 rows.
    for (int i = 0; i < 10 && filled < clip.bottom; ++i) {
      const int top = 8 * h + 12 * h * i - oy;
      if (top >= 0) {
        pDC->StretchBlt(x, top, w, 12 * h, &source, x, 0, w, kOctaveRows, SRCCOPY);
        // An octave cut by the top edge shows only its lower part: with 10-pixel rows and an
        // origin of 100, octave 0 has g = 20, skips 20 picture rows and fills 100 pixels. One
        // wholly above the pane fails the test.
        filled = top + 12 * h;
      } else if (const int g = oy - 12 * h * i - 8 * h; g > 0 && g < 12 * h) {
        const int skip = g / h * 10;
        pDC->StretchBlt(x, 0, w, 12 * h - g, &source, x, skip, w, kOctaveRows - skip, SRCCOPY);
        filled = 12 * h - g;
      }
    }
    // The picture outlives this DC and can be selected into only one at a time, so it is released
    // here.
    source.SelectObject(old);
  }
  DrawRange(pDC);
  DrawLabels(pDC, clip, h);
}

void CKeyboardWnd::DrawLabels(CDC* pDC, const CRect& clip, int h) {
  CFont font;
  LOGFONT lf{};
  lf.lfHeight = -MulDiv(6, pDC->GetDeviceCaps(LOGPIXELSY), 72);
  lf.lfWeight = FW_NORMAL;
  lf.lfCharSet = ANSI_CHARSET;
  lf.lfPitchAndFamily = 48;
  std::snprintf(lf.lfFaceName, sizeof lf.lfFaceName, "%s", "Small Fonts");
  font.CreateFontIndirect(&lf);
  CFont* old = pDC->SelectObject(&font);
  pDC->SetTextColor(RGB(72, 77, 98));
  pDC->SetBkMode(TRANSPARENT);
  for (int pitch = 120; pitch >= 0; pitch -= 12) {
    // In rows of 9 pixels or less the name starts one row higher, as the text needs more room than
    // the row. Pitch 60 lies at 67 * 16 = 1072 with 16-pixel rows, but at 66 * 8 = 528 with
    // 8-pixel ones, less the origin.
    const int y = (h > 9 ? 127 - pitch : 126 - pitch) * h - m_originY;
    if (pitch != 120 && y > clip.bottom) break;
    CString name;
    // Pitch 60 gives 60 / 12 = 5, hence C3 with the option and C4 without it.
    name.Format("C%d", pitch / 12 - (m_notes->m_middleCIsC3 ? 2 : 1));
    pDC->TextOut(94, y, name);
  }
  pDC->SelectObject(old);
}

void CKeyboardWnd::DrawRange(CDC* pDC) {
  CRect client;
  GetClientRect(&client);
  const int h = std::max(1, m_notes->GetRowHeight());
  if (m_rangeTop < 0) return;
  // The dragged range: a diamond on the key at each end, joined by a red line at the edge.
  auto centre = [&](int pitch) { return (127 - pitch) * h + h / 2 - m_originY; };
  for (int pitch : {m_rangeTop, m_rangeBottom}) {
    const bool black = kBlackKey[pitch % 12];
    const int x = black ? 64 : 105, y = centre(pitch);
    CPen pen(PS_SOLID, 1, black ? RGB(0, 255, 213) : RGB(255, 106, 0));
    CPen* old = pDC->SelectObject(&pen);
    // Each pass draws one line below and one above the centre, a pixel shorter at both ends than
    // the last, which fills the diamond.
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
  // Moving within one key must not strike it again. A key that SendKey refuses is not recorded, so
  // the next move tries it anew.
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
  // The callbacks run inside Track, so the anchor and range must be set before it. Stop follows
  // however the tracking ended, or the last key would go on sounding.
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
  // The anchor always stays one end: from 60, a pointer at 64 gives 60 to 64, and one at 57 gives
  // 57 to 60.
  keys->m_rangeBottom = std::min(keys->m_anchor, q);
  keys->m_rangeTop = std::max(keys->m_anchor, q);
  keys->Invalidate(FALSE);
  return 0;
}

int CKeyboardWnd::OnDragScroll(CRollWnd* pane, BYTE edges) {
  auto* keys = static_cast<CKeyboardWnd*>(pane);
  if (auto* view = dynamic_cast<CScrlPlugView*>(keys->GetParent()))
    view->OnScrlBarVScroll((edges & CPaneTracker::kTop) ? SB_LINEUP : SB_LINEDOWN, 0);
  // The range grows from its own end, not from the pointer, and stops at pitches 127 and 0; the
  // view is still asked to scroll there.
  if ((edges & CPaneTracker::kTop) && keys->m_rangeTop < 127) keys->Play(++keys->m_rangeTop);
  else if ((edges & CPaneTracker::kBottom) && keys->m_rangeBottom > 0) keys->Play(--keys->m_rangeBottom);
  keys->Invalidate(FALSE);
  // Paints at once, so that the marker keeps up with the scrolling during the drag.
  keys->UpdateWindow();
  return edges;
}

void CKeyboardWnd::OnLButtonDblClk(UINT, CPoint point) {
  const int pitch = PitchAt(point.y);
  m_notes->SelectPitchRange(pitch, pitch);
}
