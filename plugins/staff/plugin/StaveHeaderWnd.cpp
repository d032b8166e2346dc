#include "plugins/staff/plugin/StaveHeaderWnd.h"

#include <algorithm>
#include <vector>

#include "platform/afx/ui/FontResources.h"
#include "plugins/staff/notation/StaffFont.h"
#include "plugins/staff/plugin/CaretRollWnd.h"
#include "plugins/staff/plugin/StaffSetting.h"
#include "plugins/staff/plugin/StaffIds.h"
#include "plugins/staff/plugin/StaffPropPage.h"
#include "plugins/staff/plugin/StaffView.h"

BEGIN_MESSAGE_MAP(CStaveHeaderWnd, CRollWnd)
  ON_WM_LBUTTONDOWN()
  ON_WM_CONTEXTMENU()
  ON_WM_VSCROLL()
END_MESSAGE_MAP()

CStaveHeaderWnd::CStaveHeaderWnd(CCaretRollWnd* pane) : m_pane(pane) { m_originY = 16 * ZoomLineSpacing(2); }

CStaveHeaderWnd::~CStaveHeaderWnd() { delete m_textFont; }

int CStaveHeaderWnd::ZoomLineSpacing(int zoomIndex) {
  static const int kSpacing[4] = {12, 10, 8, 6};
  return kSpacing[std::clamp(zoomIndex, 0, 3)];
}

void CStaveHeaderWnd::SetZoom(int zoom) {
  const int index = std::clamp(zoom, 1, 4) - 1;
  m_originY = m_originY / ZoomLineSpacing(m_zoomIndex) * ZoomLineSpacing(index);
  m_zoomIndex = static_cast<BYTE>(index);
  if (GetSafeHwnd()) Invalidate(FALSE);
}

BOOL CStaveHeaderWnd::CreateTextFont() {
  m_originY = 16 * ZoomLineSpacing(m_zoomIndex);
  CString height, charset, face;
  height.LoadString(zep::staff::IDS_HEADER_FONT_HEIGHT);
  charset.LoadString(zep::staff::IDS_HEADER_FONT_CHARSET);
  face.LoadString(zep::staff::IDS_HEADER_FONT_FACE);
  auto* font = new CFont;
  if (!font->CreateFont(atoi(height), 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, static_cast<BYTE>(atoi(charset)),
                        OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, FF_MODERN, face)) {
    delete font;
    return FALSE;
  }
  delete m_textFont;
  m_textFont = font;
  return TRUE;
}

int CStaveHeaderWnd::ScrollOffset() {
  if (m_pane) m_originY = m_pane->m_originY;
  return m_originY;
}

void CStaveHeaderWnd::OnVScroll(UINT code, UINT pos, CScrollBar* bar) {
  if (m_view) m_view->OnScrlBarVScroll(code, pos);
  CRollWnd::OnVScroll(code, pos, bar);
}

int CStaveHeaderWnd::Space() { return m_pane ? m_pane->GetStaffSpace() : ZoomLineSpacing(m_zoomIndex); }

int CStaveHeaderWnd::LastLineOffset(int row) {
  const std::vector<int> staves = m_pane->GetRowStaveOffsets(row);
  const CStaffSetting* setting = m_pane->GetRowSetting(row);
  const int last = static_cast<int>(staves.size()) - 1;
  // A stave's offset is its top line: five lines, a tablature's own number, a percussion stave
  // of one line only that one.
  int lines = 5;
  if (setting && setting->StaffKind() == 3 && last == 1) lines = std::max<int>(1, setting->m_byte22);
  else if (setting && setting->StaffKind() == 2 && setting->SingleLineStave(last)) lines = 1;
  return staves.back() + (lines - 1) * m_pane->GetStaffSpace();
}

int CStaveHeaderWnd::RowAt(int y) {
  if (!m_pane) return -1;
  const int s = m_pane->GetStaffSpace(), offset = ScrollOffset();
  for (int r = 0; r < m_pane->GetRowCount(); ++r) {
    const int top = m_pane->GetRowTop(r) - offset;
    if (y >= top - 4 * s && y <= top + LastLineOffset(r)) return r;
  }
  return -1;
}

namespace {
// Music-font characters of the clefs: treble, bass, C clef, percussion, tablature.
constexpr char kTrebleClef = 38, kBassClef = 39, kCClef = 34, kPercussionClef = 87, kTabClef = 71;
// Pixels the treble clef's cell top lies above its stave's top line.
constexpr int kTrebleRise = 11;
// Where the key signature starts.
constexpr int kKeyX = 34;
const COLORREF kCurrent = RGB(255, 106, 0);
}  // namespace

CFont* CStaveHeaderWnd::MusicFont() {
  const int s = Space();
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

void CStaveHeaderWnd::DrawGlyph(CDC* pDC, char ch, int x, int top, COLORREF color) {
  CFont* music = MusicFont();
  if (!music) return;
  CFont* old = pDC->SelectObject(music);
  const UINT align = pDC->SetTextAlign(TA_TOP | TA_LEFT);
  pDC->SetTextColor(color);
  pDC->TextOut(x, top, &ch, 1);
  pDC->SetTextAlign(align);
  pDC->SelectObject(old);
}

void CStaveHeaderWnd::Draw(CDC* pDC, const CRect& clip) {
  pDC->FillSolidRect(&clip, RGB(255, 255, 255));
  CRect client;
  GetClientRect(&client);
  // The blue edge toward the staff pane, at the pane's right edge (a partial update draws no
  // line inside the pane).
  pDC->FillSolidRect(std::max(1, client.right) - 1, clip.top, 1, clip.Height(), RGB(0, 0, 255));
  const int s = Space(), offset = ScrollOffset();
  const int mode = pDC->SetBkMode(TRANSPARENT);
  if (!m_pane || m_pane->GetRowCount() == 0) {
    // No track shown: the empty treble stave the staff pane draws when it has no rows.
    const int y = 25 * s - offset;
    for (int line = 0; line < 5; ++line) pDC->FillSolidRect(0, y + line * s, client.Width(), 1, RGB(0, 0, 0));
    DrawGlyph(pDC, kTrebleClef, 0, y - kTrebleRise, RGB(0, 0, 0));
    pDC->SetBkMode(mode);
    return;
  }
  for (int r = 0; r < m_pane->GetRowCount(); ++r) {
    const int top = m_pane->GetRowTop(r) - offset;
    const std::vector<int> staves = m_pane->GetRowStaveOffsets(r);
    const int bottom = top + staves.back() + 5 * s;
    if (top - 2 * s > clip.bottom || bottom < clip.top) continue;
    const bool current = r == m_pane->GetCurrentRow();
    pDC->SetTextColor(current ? kCurrent : RGB(0, 0, 0));
    CFont* oldText = m_textFont ? pDC->SelectObject(m_textFont) : nullptr;
    pDC->TextOut(1, top - 4 * s, m_pane->GetRowName(r));
    if (oldText) pDC->SelectObject(oldText);
    // The staves begin here and go on in the staff pane, with the key in force at the first
    // measure in view; without a pane of its own, five lines.
    int keyWidth = m_pane->DrawRowHeader(pDC, r, top, kKeyX - 4, client.Width());
    if (keyWidth < 0) {
      for (int line = 0; line < 5; ++line) pDC->FillSolidRect(0, top + line * s, client.Width(), 1, RGB(0, 0, 0));
      keyWidth = 0;
    }
    const CStaffSetting* setting = m_pane->GetRowSetting(r);
    const BYTE kind = setting ? setting->StaffKind() : 0;
    // Each stave's clef at its start, the current stave's in the selection colour.
    if (kind <= 4) {
      for (size_t i = 0; i < staves.size(); ++i) {
        const int y = top + staves[i];
        const BYTE clef = setting ? setting->ClefOf(static_cast<int>(i)) : 0;
        char ch = kTrebleClef;
        // The glyph's cell top, from the stave's top line: the treble clef rises above it, the
        // bass and alto clefs hang from it (the alto a pixel higher at the largest zoom, the
        // tenor a line higher still), the percussion clef from the second line; a tablature's
        // by its number of lines.
        const int largest = m_zoomIndex == 3 ? 1 : 0, u = ZoomLineSpacing(m_zoomIndex);
        int cellTop = y - kTrebleRise;
        if (kind == 2) {
          ch = kPercussionClef;
          cellTop = y + s;
        } else if (kind == 3 && i == 1) {
          ch = kTabClef;
          cellTop = setting && setting->m_byte22 == 6 ? y + s / 3 : y - s / 2;
        } else if (clef == 1) {
          ch = kBassClef;
          cellTop = y;
        } else if (clef == 2 || clef == 3) {
          ch = kCClef;
          cellTop = y - (clef == 3 ? u : 0) - largest;
        }
        // A tablature row's current stave is always its first: the row shows that it is
        // current by its tablature clef.
        const bool chosen =
            current && (kind == 3 ? i == 1 : static_cast<int>(i) == m_pane->GetCurrentStave());
        DrawGlyph(pDC, ch, 0, cellTop, chosen ? kCurrent : RGB(0, 0, 0));
      }
    }
    // The meter at the first time in view, numerator over denominator on each stave, between the
    // key and the pane's edge (not on a percussion staff).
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
      for (int stave : staves)
        for (int i = 0; i < 2; ++i) {
          CString text;
          text.Format("%d", numbers[i]);
          const bool three = text.GetLength() >= 3;
          CFont* old = pDC->SelectObject(three ? &m_digits3 : &m_digits);
          pDC->TextOut((kKeyX + keyWidth + client.Width()) / 2, top + stave + (i == 0 ? 2 : 4) * s - (three ? 0 : 1) + (three ? 2 : 0),
                       text);
          pDC->SelectObject(old);
        }
      pDC->SetTextAlign(align);
    }
  }
  pDC->SetBkMode(mode);
}

int CStaveHeaderWnd::StaveAt(int row, int y) {
  if (!m_pane || row < 0) return 0;
  const CStaffSetting* setting = m_pane->GetRowSetting(row);
  if (setting && setting->StaffKind() == 3) return 0;  // the tablature belongs to the stave above
  const std::vector<int> staves = m_pane->GetRowStaveOffsets(row);
  const int top = m_pane->GetRowTop(row) - ScrollOffset(), s = m_pane->GetStaffSpace();
  int stave = 0;
  // From the middle between a stave's bottom line and the next one's top line on, the next.
  for (size_t i = 1; i < staves.size(); ++i)
    if (y >= top + (staves[i - 1] + 4 * s + staves[i]) / 2) stave = static_cast<int>(i);
  return stave;
}

void CStaveHeaderWnd::OnLButtonDown(UINT, CPoint point) {
  const int row = RowAt(point.y);
  if (row < 0) return;
  if (m_view) m_view->SelectTrackEntry(row);
  else m_pane->SetCurrentRow(row, FALSE);
  const int stave = StaveAt(row, point.y);
  if (m_pane) m_pane->SetCurrentStave(stave);
  // On a staff split by channel the page's input channel follows the stave.
  const CStaffSetting* setting = m_pane ? m_pane->GetRowSetting(row) : nullptr;
  CMPStaffPropPage* page = m_view ? m_view->Page() : nullptr;
  if (setting && page && (setting->StaffKind() == 1 || setting->StaffKind() == 4) && setting->m_group1[stave] <= 15)
    page->SetInputChannel(setting->m_group1[stave]);
  Invalidate(FALSE);
}

void CStaveHeaderWnd::OnContextMenu(CWnd*, CPoint point) {
  CPoint inside = point;
  // From the keyboard the menu opens at the pane's top left corner.
  if (point.x == -1 && point.y == -1) {
    inside = CPoint(0, 0);
    point = inside;
    ClientToScreen(&point);
  } else {
    ScreenToClient(&inside);
  }
  const int row = RowAt(inside.y);
  if (row >= 0 && m_view) m_view->SelectTrackEntry(row);
  // The menu's signature dialog opens on the measure whose key and time the header shows: the
  // one at the staff pane's left edge.
  if (m_pane) m_pane->SetContextPoint(CPoint(0, inside.y));
  if (CMPStaffPropPage* page = m_view ? m_view->Page() : nullptr)
    page->ShowContextMenu(zep::staff::IDR_HEADER_MENU, zep::staff::IDR_CONTEXT_MENU, this, point);
}
