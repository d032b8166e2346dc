#include "plugins/staff/plugin/StaveHeaderWnd.h"

#include <algorithm>

#include "platform/afx/ui/FontResources.h"
#include "plugins/staff/notation/StaffFont.h"
#include "plugins/staff/plugin/CaretRollWnd.h"
#include "plugins/staff/plugin/StaffSetting.h"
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

namespace {
// Music-font characters of the clefs: treble, bass, C clef, percussion.
constexpr char kTrebleClef = 38, kBassClef = 39, kCClef = 34, kPercussionClef = 87;
}  // namespace

CFont* CStaveHeaderWnd::MusicFont() {
  const int s = m_pane ? m_pane->GetStaffSpace() : 10;
  if (s == m_musicSpace && m_music.GetSafeHandle()) return &m_music;
  m_music.DeleteObject();
  int height = s * 4;
  for (const StaffDisplaySize& size : kStaffDisplaySizes)
    if (size.staffSpace == s) height = size.musicFontHeight;
  if (!m_music.CreateFont(height, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, SYMBOL_CHARSET, OUT_TT_PRECIS, CLIP_STROKE_PRECIS,
                          PROOF_QUALITY, VARIABLE_PITCH, "ZVmusic3"))
    return nullptr;
  m_musicSpace = s;
  return &m_music;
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
    pDC->TextOut(1, top - 4 * s, m_pane->GetRowName(r));
    // The staves begin here and go on in the staff pane; the clef stands at their start.
    for (int line = 0; line < 5; ++line) pDC->FillSolidRect(0, top + line * s, client.Width(), 1, RGB(0, 0, 0));
    const CStaffSetting* setting = m_pane->GetRowSetting(r);
    const BYTE kind = setting ? setting->StaffKind() : 0;
    const BYTE clef = setting ? setting->ClefOf(0) : 0;
    if (CFont* music = MusicFont(); music && kind <= 4) {
      CFont* old = pDC->SelectObject(music);
      const UINT align = pDC->SetTextAlign(TA_BASELINE);
      const char ch = kind == 2 ? kPercussionClef : clef == 1 ? kBassClef : clef == 2 || clef == 3 ? kCClef : kTrebleClef;
      // Baselines on the clef's own line: G on the second line from the bottom, F on the
      // fourth, C on the middle (tenor: the fourth), percussion on the middle.
      const int line = kind == 2 ? 2 : clef == 1 ? 1 : clef == 2 ? 2 : clef == 3 ? 1 : 3;
      pDC->SetTextColor(current ? RGB(255, 106, 0) : RGB(0, 0, 0));
      pDC->TextOut(4, top + line * s, &ch, 1);
      pDC->SetTextAlign(align);
      pDC->SelectObject(old);
    }
    // The meter at the first time in view, numerator over denominator (not on a percussion staff).
    MPMETER meter{};
    if (kind != 2 && m_pane->m_pDoc && m_pane->m_pDoc->GetMeter(std::max(0, m_pane->XToTime(m_pane->m_originX)), &meter) &&
        meter.numerator > 0 && meter.exponent < 8) {
      if (m_digitSpace != s) {
        m_digits.DeleteObject();
        m_digits3.DeleteObject();
        m_digits.CreateFont(-2 * s - s / 2, 0, 0, 0, FW_BOLD, FALSE, FALSE, FALSE, ANSI_CHARSET, 0, 0, 0, 0, "Times New Roman");
        m_digits3.CreateFont(-2 * s, 0, 0, 0, FW_BOLD, FALSE, FALSE, FALSE, ANSI_CHARSET, 0, 0, 0, 0, "Times New Roman");
        m_digitSpace = s;
      }
      const UINT align = pDC->SetTextAlign(TA_BASELINE | TA_CENTER);
      pDC->SetTextColor(RGB(0, 0, 0));
      const int numbers[2] = {static_cast<int>(meter.numerator), 1 << meter.exponent};
      for (int i = 0; i < 2; ++i) {
        CString text;
        text.Format("%d", numbers[i]);
        const bool three = text.GetLength() >= 3;
        CFont* old = pDC->SelectObject(three ? &m_digits3 : &m_digits);
        pDC->TextOut((34 + client.Width()) / 2, top + (i == 0 ? 2 : 4) * s - (three ? 0 : 1) + (three ? 2 : 0), text);
        pDC->SelectObject(old);
      }
      pDC->SetTextAlign(align);
    }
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
