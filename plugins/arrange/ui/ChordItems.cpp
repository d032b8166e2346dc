/*
 * Lays out, draws and answers the mouse for the chord rectangles on the canvas. The canvas turns
 * times into x positions, which give each item its edges and the width its text is shortened to.
 * For a box, drawing, status text and the chord lookup by time all read the candidate row that
 * m_chosen names, so they agree on what is shown. Marks set on beats over a time range appear as
 * hatching and can be read back as runs of equal chords. The event item reuses the geometry but
 * shows the chord held in its own bytes.
 */
#include "plugins/arrange/ui/ChordItems.h"

#include <algorithm>

#include "platform/afx/ui/App.h"
#include "platform/afx/ui/Cursors.h"
#include "platform/afx/ui/Gdi.h"
#include "plugins/arrange/chord/ChordNames.h"
#include "plugins/arrange/ui/ArrangeCanvas.h"
#include "plugins/arrange/ui/ModuleCursor.h"

namespace {

// Fewer than 8 bytes give an empty string, so the formatter is never handed a shorter chord.
CString ChordName(const std::vector<BYTE>& bytes) {
  char buffer[64] = {};
  if (bytes.size() >= 8) chord::ChordNameToBuffer(bytes.data(), static_cast<unsigned>(bytes.size()), buffer);
  return CString(buffer);
}

}  // namespace

CChordBoxItem::CChordBoxItem(LPCRECT rect, UINT style, CArrangeCanvas* canvas)
    : CRectTracker(rect, style), m_canvas(canvas) {}

CChordEvntItem::CChordEvntItem(LPCRECT rect, UINT style, CArrangeCanvas* canvas) : CChordBoxItem(rect, style, canvas) {
  m_measures = -2;
}

// ---------------------------------------------------------------- geometry and text

void CChordBoxItem::SetRectAndText(const CRect& rect, CDC* dc) {
  m_rect = rect;
  BuildText(dc);
}

// Only the left and right edges follow the times; top and bottom stay as last set. The text is
// rebuilt after the edges because it is fitted to the new width.
void CChordBoxItem::UpdateLayout(CDC* dc) {
  if (!m_canvas) return;
  m_rect.left = m_canvas->TimeToX(m_start);
  m_rect.right = m_canvas->TimeToX(m_end);
  BuildText(dc);
}

// An item without chord bytes keeps the text it had. Without a dc nothing can be measured, so the
// full name is stored unshortened. The block font is selected first because the fitting measures
// with whatever font the dc holds.
void CChordBoxItem::BuildText(CDC* dc) {
  if (m_chord.empty()) return;
  CFont* old = dc && m_canvas ? dc->SelectObject(m_canvas->BlockFont()) : nullptr;
  m_text = dc ? FitTextToWidth(dc, ChordName(m_chord), m_rect.right - m_rect.left, 2) : ChordName(m_chord);
  if (old) dc->SelectObject(old);
}

// Set the start time first: the beat list is built here from m_start and is not rebuilt when the
// start changes later. Rebuilding also drops all marks. Without a canvas or editor only m_end
// changes.
void CChordBoxItem::SetEndTime(int64_t end) {
  m_end = end;
  CEditor* editor = m_canvas ? m_canvas->GetEditor() : nullptr;
  if (!editor) return;
  _EDT_MEAS a{}, b{};
  editor->TimeToMeas(m_start, a);
  editor->TimeToMeas(m_end, b);
  const int beats = static_cast<int>(m_canvas->BeatsOf(a.measure - 1));
  const int ticks = static_cast<int>(m_canvas->BeatTicksOf(a.measure - 1));
  // The meter of the start measure is used for the whole box. With 4 beats, from measure 3 beat 1
  // to measure 5 beat 1, this is 4 * 2 - 1 + 1 = 8 beats.
  const int count = beats * (b.measure - a.measure) - a.beat + b.beat;
  m_beats.clear();
  for (int i = 0; i < count; ++i) m_beats.push_back({0, static_cast<int>(m_start + static_cast<int64_t>(i) * ticks)});
}

// The drop zone is the last 12 pixels, but at most the right half of a narrow box. A width of 100
// puts it at left + 88; a width of 20 puts it at left + 10, because 8 is less than 10.
int CChordBoxItem::GetDropZoneX() const {
  const int width = m_rect.Width();
  return width - 12 < width / 2 ? m_rect.left + width / 2 : m_rect.left + (width - 12);
}

// Cuts one character at a time until text, dots and margin fit. At least one character is kept, so
// in a very narrow cell the result can still be wider than asked.
CString CChordBoxItem::FitTextToWidth(CDC* dc, const CString& text, int width, int margin) {
  if (text.IsEmpty() || dc->GetTextExtent(text).cx + margin <= width) return text;
  const int dots = dc->GetTextExtent(CString("...")).cx;
  int keep = text.GetLength() - 1;
  while (keep > 1 && dc->GetTextExtent(text.Left(keep)).cx + dots + margin > width) --keep;
  return text.Left(std::max(keep, 1)) + "...";
}

CString CChordBoxItem::GetTextAt(int x, int) const {
  CString text(" ");
  const int n = GetRowLength(m_chosen);
  // Whole pixels per cell, computed as in Draw so that the point finds the name drawn there. A box
  // 100 wide with 3 chords has w = 33 and cells starting at 0, 33 and 67; offset 66 lies in no
  // cell and yields just the space.
  const int w = n > 0 ? m_rect.Width() / n : 0;
  // The cells as drawn: each w wide, from the second on one pixel further right per cell.
  for (int k = 0; w > 0 && k < n; ++k) {
    const int left = m_rect.left + k * w + std::max(k - 1, 0);
    if (x >= left && x < left + w) return text + GetRowName(m_chosen, k);
  }
  return text;
}

// Formats from the chord bytes rather than m_text, which may have been shortened to the item's
// width.
CString CChordEvntItem::GetTextAt(int, int) const {
  CString name;
  if (!m_chord.empty()) chord::FormatChordName(name, m_chord.data(), static_cast<unsigned>(m_chord.size()));
  return name;
}

// ---------------------------------------------------------------- mouse answers

namespace {
// The items' cursors: the hand, pressed, and the drop zone's arrow, pressed.
constexpr UINT kHand = arrange::kHandOverCursor, kHandDown = arrange::kHandDownCursor, kDrop = 22086, kDropDown = 22087;

void ItemCursor(UINT id) { arrange::ShowModuleCursor(id); }
}  // namespace

// Returns 0 for a press in the drop zone or with force, 1 for a press on the body. Nothing is
// selected yet; that waits for the release. There is no hit test here, unlike in OnButtonUp.
int CChordBoxItem::OnButtonDown(int x, int, BOOL force) {
  if (x > GetDropZoneX() || force) {
    ItemCursor(kDropDown);
    return 0;
  }
  ItemCursor(kHandDown);
  return 1;
}

// The result means the reverse of OnButtonDown's: 1 for the drop zone, 0 for the body or a release
// outside the box. Only a release on the body toggles the selection.
int CChordBoxItem::OnButtonUp(int x, int y, BOOL force) {
  if (HitTest(CPoint(x, y)) == hitNothing) return 0;
  if (x > GetDropZoneX() || force) {
    ItemCursor(kDrop);
    return 1;
  }
  m_selected = !m_selected;
  ItemCursor(kHand);
  return 0;
}

void CChordBoxItem::OnHover(int x, int) { ItemCursor(x > GetDropZoneX() ? kDrop : kHand); }

void CChordBoxItem::OnSetCursor(int x, int y, BOOL force) {
  if (HitTest(CPoint(x, y)) == hitNothing) ItemCursor(0);
  else ItemCursor(x > GetDropZoneX() || force ? kDropDown : kHandDown);
}

// An event item has no drop zone, and its selection is set by the press and cleared by the release
// over it, where a box toggles and stays.
int CChordEvntItem::OnButtonDown(int x, int y, BOOL) {
  if (HitTest(CPoint(x, y)) == hitNothing) return 0;
  m_selected = 1;
  ItemCursor(kHandDown);
  return 1;
}

int CChordEvntItem::OnButtonUp(int x, int y, BOOL) {
  if (HitTest(CPoint(x, y)) != hitNothing) {
    m_selected = 0;
    ItemCursor(kHand);
  }
  return 0;
}

void CChordEvntItem::OnHover(int, int) { ItemCursor(kHand); }

void CChordEvntItem::OnSetCursor(int x, int y, BOOL) { ItemCursor(HitTest(CPoint(x, y)) == hitNothing ? 0 : kHandDown); }

// ---------------------------------------------------------------- candidate rows

void CChordBoxItem::AddRows(int n) {
  for (int i = 0; i < n; ++i) {
    m_codes.emplace_back();
    m_types.emplace_back();
    m_names.emplace_back();
  }
}

// Writing past the end lengthens the row, filling the gap with zeros. Since GetRowLength counts
// codes, this also sets how many cells the row is drawn with. An unknown row or negative index is
// ignored.
void CChordBoxItem::SetRowCode(int row, int index, BYTE code) {
  if (row < 0 || row >= GetRowCount() || index < 0) return;
  if (m_codes[row].size() <= static_cast<size_t>(index)) m_codes[row].resize(index + 1);
  m_codes[row][index] = code;
}

void CChordBoxItem::SetRowType(int row, int index, BYTE type) {
  if (row < 0 || row >= GetRowCount() || index < 0) return;
  if (m_types[row].size() <= static_cast<size_t>(index)) m_types[row].resize(index + 1);
  m_types[row][index] = type;
}

void CChordBoxItem::AddRowName(int row, const CString& name) {
  if (row >= 0 && row < GetRowCount()) m_names[row].push_back(name);
  // Forces Draw to fit the names again. -1 can never equal a row being drawn, since
  // GetRowLength(-1) is 0 and Draw stops before the comparison.
  m_fittedRow = -1;
}

BYTE CChordBoxItem::GetRowCode(int row, int index) const {
  if (row < 0 || row >= GetRowCount() || index < 0 || static_cast<size_t>(index) >= m_codes[row].size()) return 0;
  return m_codes[row][index];
}

// Types may be fewer than codes; a missing one reads as 0, as does any position out of range.
BYTE CChordBoxItem::GetRowType(int row, int index) const {
  if (row < 0 || row >= GetRowCount() || index < 0 || static_cast<size_t>(index) >= m_types[row].size()) return 0;
  return m_types[row][index];
}

int CChordBoxItem::GetRowLength(int row) const {
  if (row < 0 || row >= GetRowCount()) return 0;
  return static_cast<int>(m_codes[row].size());
}

CString CChordBoxItem::GetRowName(int row, int index) const {
  if (row < 0 || row >= GetRowCount() || index < 0 || static_cast<size_t>(index) >= m_names[row].size()) return CString();
  CString out;
  out.Format("%s", static_cast<const char*>(m_names[row][index]));
  return out;
}

// The first row with the same number of codes and equal values wins. Types are compared only as
// far as the list given reaches, so an empty list matches on codes alone. If no row matches, the
// chosen row stays.
void CChordBoxItem::SelectRowMatching(const std::vector<BYTE>& codes, const std::vector<BYTE>& types) {
  for (int row = 0; row < GetRowCount(); ++row) {
    if (static_cast<size_t>(GetRowLength(row)) != codes.size()) continue;
    bool pass = true;
    for (size_t i = 0; i < codes.size() && pass; ++i)
      if (GetRowCode(row, static_cast<int>(i)) != codes[i] ||
          (i < types.size() && GetRowType(row, static_cast<int>(i)) != types[i]))
        pass = false;
    if (pass) {
      m_chosen = static_cast<short>(row);
      return;
    }
  }
}

BOOL CChordBoxItem::ChordAt(int64_t time, BYTE& code, BYTE& type) const {
  const int n = GetRowLength(m_chosen);
  if (n == 0) return FALSE;
  // The box is split evenly among the chords and the last one takes the remainder. From 0 to 1000
  // with 3 chords the slot is 333, so time 400 falls in the second chord and 999 in the third.
  // With several chords, times before the start give the first; times past the end give the last.
  const auto slot = static_cast<uint32_t>(m_end - m_start) / static_cast<uint32_t>(n);
  int index = n - 1;
  for (int i = 1; i < n; ++i)
    if (time < m_start + static_cast<int64_t>(i) * slot) {
      index = i - 1;
      break;
    }
  code = GetRowCode(m_chosen, index);
  type = GetRowType(m_chosen, index);
  return TRUE;
}

// ---------------------------------------------------------------- beat marks

int CChordBoxItem::MarkRange(int64_t a, int64_t b) {
  if (m_start >= a && m_end <= b) {
    ClearMarks();
    m_selected = 0;
    return 0;
  }
  for (Beat& beat : m_beats)
    if (!beat.marked && a <= beat.time && beat.time < b) beat.marked = 1;
  if (std::all_of(m_beats.begin(), m_beats.end(), [](const Beat& beat) { return beat.marked != 0; })) {
    ClearMarks();
    m_selected = 0;
  }
  return 1;
}

void CChordBoxItem::UnmarkRange(int64_t a, int64_t b) {
  for (Beat& beat : m_beats)
    if (beat.marked && a <= beat.time && beat.time < b) beat.marked = 0;
}

void CChordBoxItem::ClearMarks() {
  for (Beat& beat : m_beats) beat.marked = 0;
}

// Marks count only while the box is selected, so Draw does not hatch an unselected box.
BOOL CChordBoxItem::HasMarkedBeats() const {
  return m_selected == 1 && std::any_of(m_beats.begin(), m_beats.end(), [](const Beat& b) { return b.marked != 0; });
}

// Appends to out, so several boxes can be gathered into one list. Neighbouring beats with the
// wanted mark state join into one run, which is split where the chord changes. With beats at 0,
// 480, 960 and 1440 and the middle two marked, one chord gives the run 480 to 1440; a change at
// 960 gives 480 to 960 and 960 to 1440.
void CChordBoxItem::CollectRuns(Runs& out, int marked) const {
  const size_t first = out.starts.size();
  bool inRun = false;
  BYTE runCode = 0, runType = 0;
  for (const Beat& beat : m_beats) {
    BYTE code = 0, type = 0;
    if ((beat.marked != 0) == (marked != 0)) {
      ChordAt(beat.time, code, type);
      if (!inRun) {
        out.starts.push_back(static_cast<unsigned>(beat.time));
        runCode = code;
        runType = type;
        inRun = true;
      } else if (code != runCode || type != runType) {
        out.ends.push_back(static_cast<unsigned>(beat.time));
        out.starts.push_back(static_cast<unsigned>(beat.time));
        runCode = code;
        runType = type;
      }
    } else if (inRun) {
      out.ends.push_back(static_cast<unsigned>(beat.time));
      inRun = false;
    }
  }
  // A run still open after the last beat lasts to the end of the box.
  if (inRun) out.ends.push_back(static_cast<unsigned>(m_end));
  // Chords are looked up only for the runs added by this call, keeping the four lists equally
  // long.
  for (size_t i = first; i < out.starts.size(); ++i) {
    BYTE code = 0, type = 0;
    ChordAt(out.starts[i], code, type);
    out.codes.push_back(code);
    out.types.push_back(type);
  }
}

// ---------------------------------------------------------------- drawing

void CChordBoxItem::DrawRaisedEdge(CDC* dc, const CRect& r) {
  CPen black(PS_SOLID, 1, RGB(0, 0, 0)), white(PS_SOLID, 1, RGB(255, 255, 255)), grey(PS_SOLID, 1, 0x7F7F7F);
  // The dark line lies on r.right and r.bottom, one pixel outside the filled area, so an item
  // covers slightly more than its rectangle.
  const POINT dark[3] = {{r.right, r.top}, {r.right, r.bottom}, {r.left - 1, r.bottom}};
  const POINT light[3] = {{r.left + 1, r.bottom - 2}, {r.left + 1, r.top + 1}, {r.right - 1, r.top + 1}};
  const POINT shade[3] = {{r.left + 1, r.bottom - 1}, {r.right - 1, r.bottom - 1}, {r.right - 1, r.top}};
  CPen* old = dc->SelectObject(&black);
  dc->Polyline(dark, 3);
  dc->SelectObject(&white);
  dc->Polyline(light, 3);
  dc->SelectObject(&grey);
  dc->Polyline(shade, 3);
  // The old pen goes back before the local pens are destroyed; GDI does not delete an object that
  // is still selected.
  dc->SelectObject(old);
}

void CChordBoxItem::Hatch(CDC* dc, const CRect& r) {
  CPen pen(PS_SOLID, 0, ::GetSysColor(COLOR_BTNFACE));
  CPen* old = dc->SelectObject(&pen);
  auto fill = [&](int left, int right) {
    // The marks' x positions are content coordinates and are shifted by the canvas's own scroll,
    // while r has already been shifted by Draw's scroll argument. Both must be the same value or
    // the hatching slides off the box.
    CRect h(left - m_canvas->GetScroll(), r.top, right - m_canvas->GetScroll(), r.bottom);
    h.DeflateRect(2, 2);
    const int height = h.Height();
    // Diagonals start every 10 pixels from the right edge and fall to the left at 45 degrees. The
    // first that would pass the left edge is cut there and ends the loop: with left 0, right 25
    // and height 16, the line from 25 is whole and the one from 15 stops at x = 0.
    for (int x = h.right;; x -= 10) {
      if (x - height >= h.left) {
        dc->MoveTo(x, h.top);
        dc->LineTo(x - height, h.bottom);
        continue;
      }
      if (x > h.left) {
        dc->MoveTo(x, h.top);
        dc->LineTo(h.left, h.top + x - h.left);
      }
      break;
    }
  };
  int runLeft = 0;
  bool inRun = false;
  for (const Beat& beat : m_beats) {
    if (beat.marked && !inRun) {
      runLeft = m_canvas->TimeToX(beat.time);
      inRun = true;
    } else if (!beat.marked && inRun) {
      fill(runLeft, m_canvas->TimeToX(beat.time));
      inRun = false;
    }
  }
  if (inRun) fill(runLeft, m_canvas->TimeToX(m_end));
  dc->SelectObject(old);
}

void CChordBoxItem::Draw(CDC* dc, int scroll, const CRect& client) {
  CRect r = m_rect;
  r.OffsetRect(-scroll, 0);
  if (r.right < 0 || r.left > client.Width()) return;
  // COLORREF is ordered blue, green, red, so 0xCC3666 is a violet, not a red.
  dc->FillSolidRect(&r, m_selected ? 0xCC3666 : 0xBBBBBB);
  DrawRaisedEdge(dc, r);
  if (HasMarkedBeats()) Hatch(dc, r);
  const int n = GetRowLength(m_chosen);
  if (n == 0) return;
  const int oldMode = dc->SetBkMode(TRANSPARENT);
  // The font must be selected before the fitting below, which measures with it.
  CFont* oldFont = dc->SelectObject(m_canvas->BlockFont());
  const COLORREF oldColour = dc->SetTextColor(m_selected ? RGB(255, 255, 255) : RGB(0, 0, 0));
  const int w = r.Width() / n;
  // Fitting measures text; it is done again only when the row or the cell width changes.
  if (m_fittedRow != m_chosen || m_fittedWidth != w || static_cast<int>(m_fitted.size()) != n) {
    m_fitted.clear();
    for (int k = 0; k < n; ++k) m_fitted.push_back(FitTextToWidth(dc, GetRowName(m_chosen, k), w, 1));
    m_fittedRow = m_chosen;
    m_fittedWidth = w;
  }
  for (int k = 0; k < n; ++k) {
    const int left = r.left + k * w + std::max(k - 1, 0);
    CRect cell(left, r.top, left + w, r.bottom);
    dc->DrawText(m_fitted[k], &cell, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
  }
  dc->SetTextColor(oldColour);
  dc->SelectObject(oldFont);
  dc->SetBkMode(oldMode);
}

// The fill ignores the selection, and m_text is drawn as BuildText left it, so a width change
// needs UpdateLayout or SetRectAndText first.
void CChordEvntItem::Draw(CDC* dc, int scroll, const CRect& client) {
  CRect r = m_rect;
  r.OffsetRect(-scroll, 0);
  if (r.right < 0 || r.left > client.Width()) return;
  dc->FillSolidRect(&r, 0x5C5C5C);
  DrawRaisedEdge(dc, r);
  if (m_chord.empty()) return;
  const int oldMode = dc->SetBkMode(TRANSPARENT);
  CFont* oldFont = dc->SelectObject(m_canvas->BlockFont());
  const COLORREF oldColour = dc->SetTextColor(RGB(255, 255, 255));
  CPen black(PS_SOLID, 1, RGB(0, 0, 0));
  CPen* oldPen = dc->SelectObject(&black);
  dc->MoveTo(r.left, r.top + 3);
  dc->LineTo(r.left, r.bottom - 2);
  dc->SelectObject(oldPen);
  // Moves the text clear of the black line at the left edge.
  r.OffsetRect(3, 0);
  dc->DrawText(m_text, &r, DT_LEFT | DT_VCENTER | DT_SINGLELINE);
  dc->SetTextColor(oldColour);
  dc->SelectObject(oldFont);
  dc->SetBkMode(oldMode);
}
