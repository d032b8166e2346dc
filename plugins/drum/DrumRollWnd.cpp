/*
 * Draws and edits drum hits as circles on a grid whose rows are instruments. The instrument pane
 * supplies the mapping between rows and notes and the colours, so code here goes through it
 * instead of computing with pitches. Circle geometry is shared by drawing, hit testing and band
 * selection, which keeps what is seen and what is clicked in step. Content coordinates include the
 * scroll, client coordinates do not, and conversions add or subtract the origin. Loading the block
 * lists also feeds their events to the instrument pane, which then rereads the kit.
 */
#include "plugins/drum/DrumRollWnd.h"

#include <algorithm>
#include <map>
#include <memory>

#include "framework/plugins/PlugPropPage.h"
#include "framework/view/EditCmd.h"
#include "platform/afx/ui/App.h"
#include "platform/afx/ui/DC.h"
#include "platform/afx/ui/Menu.h"
#include "plugins/drum/DrumIds.h"
#include "plugins/drum/DrumInstWnd.h"
#include "plugins/drum/DrumPropPage.h"
#include "plugins/piano/PianoIds.h"

namespace {
// The last colour fills hits while no instrument pane is attached; as a COLORREF, 0xFF0000 is
// blue.
constexpr COLORREF kRowColour = RGB(192, 192, 192), kOutlineColour = RGB(160, 160, 164),
                   kSelectedColour = RGB(0, 255, 213), kNoPaneColour = 0xFF0000;
// The arrow and pencil, the eraser and the brush of the note pane (its positions 0, 1, 2, 5).
constexpr int kArrow = 0, kPencil = 1, kEraser = 2, kBrush = 5;
}  // namespace

// Louder hits get a smaller class and so a larger circle: velocity 127 gives 8 - 7 = 1, velocity 0
// gives 8. Bytes from 128 up read as negative and count as class 1.
int DrumSizeClass(int velocity) {
  const int v = static_cast<signed char>(static_cast<BYTE>(velocity));
  return v < 0 ? 1 : 8 - v / 16;
}

// With integer division, a row height of 14 gives 15 - 1 = 14 pixels for class 1 and 15 - 12 = 3
// for class 8.
int DrumCircleDiameter(int h, int sizeClass) { return 31 * h / 28 - 3 * h * sizeClass / 28; }

BEGIN_MESSAGE_MAP(CDrumRollWnd, CNoteRollWnd)
  ON_WM_CONTEXTMENU()
END_MESSAGE_MAP()

CDrumRollWnd::CDrumRollWnd(CPlugSysDoc* doc) : CNoteRollWnd(doc) {
  // The kept tools close up to positions 0 to 3, which is why ToolForCode turns code 5 into 3.
  KeepTools({kArrow, kPencil, kEraser, kBrush});
  m_caption = zep::drum::IDS_DRUM_NAME;
  m_zoomY = 14;
}

// ---------------------------------------------------------------- rows and time

int CDrumRollWnd::PitchFromY(int contentY) const {
  if (!m_inst) return 0;
  const int h = std::max(1, GetRowHeight());
  // Division truncates towards zero, so a small negative y would land on row 0; it is passed on as
  // row -1 instead.
  return m_inst->NoteOfRow(contentY < 0 ? -1 : contentY / h);
}

int CDrumRollWnd::RowOfPitch(int pitch) const { return m_inst ? m_inst->RowOfNote(pitch) : 0; }

int CDrumRollWnd::MovedPitch(int pitch, int from, int to) const {
  if (!m_inst) return pitch;
  // Moved past the first or last row, a hit takes that row's instrument.
  return m_inst->NoteOfRow(m_inst->RowOfNote(pitch) + m_inst->RowOfNote(to) - m_inst->RowOfNote(from));
}

int CDrumRollWnd::ToolForCode(int code) const {
  switch (code) {
    case 1: return 1;
    case 2: return 2;
    case 5: return 3;
    default: return 0;  // the arrow, also for the scissors and glue codes
  }
}

// Gives x in content coordinates, rounded to the nearest pixel: at zoom 4 and start time 0, tick 6
// lies (6 + 2) / 4 = 2 pixels right of the margin. Times up to the start time all fall on the
// margin.
int CDrumRollWnd::TimeToX(int ticks) {
  if (ticks <= m_startTime) return kMargin;
  const int z = std::max<int>(1, m_zoom);
  return kMargin + (ticks - m_startTime + z / 2) / z;
}

// Turns a pixel back into its tick without rounding, so a round trip through TimeToX can change
// the time: tick 6 at zoom 4 comes back as 8.
int CDrumRollWnd::XToTime(int x) { return x > kMargin ? m_startTime + (x - kMargin) * std::max<int>(1, m_zoom) : m_startTime; }

// The circle is centred on the start time and on the middle of the row, so about half of it lies
// left of the hit's time. The result is in client coordinates.
CRect CDrumRollWnd::CircleAt(int time, int pitch, int velocity) {
  const int h = std::max(1, GetRowHeight());
  const int d = DrumCircleDiameter(h, DrumSizeClass(velocity));
  const int left = TimeToX(time) - d / 2 - m_originX;
  const int top = RowOfPitch(pitch) * h + h / 2 - m_originY - d / 2;
  return CRect(left, top, left + d, top + d);
}

CRect CDrumRollWnd::GetItemRect(const PianoNote& note) { return CircleAt(note.start, note.pitch, note.velocity); }

namespace {
// A circle as a rectangle rounded by its whole size: the same ellipse, which the window layer
// copies from one drawing of each size and colour (a screen of hits repeats a few of them).
void Circle(CDC* pDC, const CRect& r) { pDC->RoundRect(r.left, r.top, r.right, r.bottom, r.Width(), r.Height()); }
}  // namespace

// ---------------------------------------------------------------- drawing

void CDrumRollWnd::DrawHits(CDC* pDC, const CRect& clip, const PianoBlockList& list, bool current, int t1) {
  std::vector<std::pair<const PianoNote*, CRect>> shown;
  // From where the last drawing began: the first hit whose circle reaches into the pane becomes
  // the start of the next.
  bool met = false;
  // The saved index is capped at the list's size, so a list shorter than the index is not read
  // past its end.
  for (size_t i = std::min(list.drawStart, list.notes.size()); i < list.notes.size(); ++i) {
    const PianoNote& n = list.notes[i];
    WalkedNote();
    // Hits are in order of start time, so the first one past t1 ends the walk.
    if (n.start > t1) break;
    const CRect r = GetItemRect(n);
    if (!met && r.right >= 0) {
      met = true;
      list.drawStart = i;
    }
    if (r.right < clip.left || r.left > clip.right || r.bottom < clip.top || r.top > clip.bottom) continue;
    // Hits of other blocks are drawn at once with the hollow brush that Draw selected, and so
    // appear as outlines. Those of the current block wait until their selection is known.
    if (!current) Circle(pDC, r);
    else shown.emplace_back(&n, r);
  }
  if (shown.empty()) return;
  // Many hits in view take the block's selection in one walk; a few ask one by one.
  std::vector<POSITION> selection;
  const bool walked = shown.size() > 64;
  if (walked) {
    CPtrList handles;
    m_pDoc->CollectSelEvents(list.track, list.block, &handles);
    for (POSITION p = handles.GetHeadPosition(); p;) selection.push_back(static_cast<POSITION>(handles.GetNext(p)));
    // Sorted by handle for the binary search below.
    std::sort(selection.begin(), selection.end());
  }
  std::vector<CRect> selected;
  // One brush per instrument colour for the whole pass, chosen again only when it changes.
  std::map<COLORREF, std::unique_ptr<CBrush>> brushes;
  // Keeps the brush that was selected on entry; later changes of brush must not overwrite it.
  CGdiObject* old = nullptr;
  CBrush* chosen = nullptr;
  for (const auto& [n, r] : shown) {
    if (walked ? std::binary_search(selection.begin(), selection.end(), n->event)
               : m_pDoc->IsEventSelected(list.track, list.block, n->event) != FALSE) {
      // Selected hits are set aside and drawn after the others, so they lie on top where circles
      // overlap.
      selected.push_back(r);
      continue;
    }
    const COLORREF colour = m_inst ? m_inst->ColourOfNote(n->pitch) : kNoPaneColour;
    std::unique_ptr<CBrush>& fill = brushes[colour];
    if (!fill) fill = std::make_unique<CBrush>(colour);
    if (fill.get() != chosen) {
      CGdiObject* was = pDC->SelectObject(chosen = fill.get());
      if (!old) old = was;
    }
    Circle(pDC, r);
  }
  CBrush selectedFill(kSelectedColour);
  if (!selected.empty()) {
    CGdiObject* was = pDC->SelectObject(&selectedFill);
    if (!old) old = was;
    for (const CRect& r : selected) Circle(pDC, r);
  }
  // The entry brush goes back before selectedFill and the brushes in the map are destroyed, since
  // GDI must not delete an object that is still selected.
  if (old) pDC->SelectObject(old);
}

void CDrumRollWnd::Draw(CDC* pDC, const CRect& clip) {
  KeepDrawStarts(clip);
  const int h = std::max(1, GetRowHeight());
  // The top row may be partly scrolled out: with an origin of 20 and a height of 14, drawing
  // starts at -6 with row 1. The count below stops at row 127.
  const int shift = -(m_originY % h);
  const int rows = std::min(128 - m_originY / h, clip.bottom / h + 1);
  for (int i = 0; i < rows; ++i) {
    const int top = shift + i * h;
    // Very low rows shrink to a single line. Otherwise a bar fills the middle of the row: at
    // height 14 it starts 3 pixels down and is 14 - 6 + 1 = 9 high.
    if (m_zoomY < 3) pDC->FillSolidRect(clip.left, top, clip.Width(), 1, kRowColour);
    else pDC->FillSolidRect(clip.left, top + h / 4, clip.Width() + 1, h - 2 * (h / 4) + 1, kRowColour);
  }
  pDC->FillSolidRect(clip.left, shift + rows * h, clip.Width(), 1, kRowColour);
  if (!m_pDoc) return;
  DrawMeasureLines(pDC, clip);
  {
    CDocAccess read(m_pDoc);
    if (read.IsOpen()) {
      CPen outline(PS_SOLID, 1, kOutlineColour);
      CPen* oldPen = pDC->SelectObject(&outline);
      CGdiObject* oldBrush = pDC->SelectStockObject(NULL_BRUSH);
      // One row height is added because the largest circle is about that wide, so a hit starting
      // just past the right edge still shows its left part.
      const int t1 = XToTime(clip.right + m_originX + h);
      const PianoBlockList* current = CurrentList();
      // The other blocks go first, so the current block's hits cover them.
      for (const PianoBlockList& list : Lists())
        if (&list != current) DrawHits(pDC, clip, list, false, t1);
      if (current) DrawHits(pDC, clip, *current, true, t1);
      // Hits of the brush stroke have no velocity of their own here; the palette's velocity sets
      // their size.
      for (const auto& [time, pitch] : BrushStroke()) {
        CBrush fill(m_inst ? m_inst->ColourOfNote(pitch) : kNoPaneColour);
        CBrush* old = pDC->SelectObject(&fill);
        const CRect r = CircleAt(time, pitch, m_palette.velocity);
        Circle(pDC, r);
        pDC->SelectObject(old);
      }
      if (oldBrush) pDC->SelectObject(oldBrush);
      pDC->SelectObject(oldPen);
    }
  }
  CEditorPane::Draw(pDC, clip);
  DrawFeedback(pDC);
}

// ---------------------------------------------------------------- hits and selection

namespace {
// For a circle of 14 pixels at the origin, (3, 3) is inside, since 2 * 64 * 196 = 25088 is at most
// 196 * 196 = 38416, while (2, 2) gives 39200 and is outside. The products are 64-bit because four
// factors soon overflow an int.
bool InCircle(const CRect& r, int x, int y) {
  if (!r.PtInRect(CPoint(x, y))) return false;
  const int rx = r.Width(), ry = r.Height();
  const int dx = 2 * x - (r.left + r.right), dy = 2 * y - (r.top + r.bottom);
  // Inside the ellipse (doubled coordinates, so the centre of an even circle is exact).
  return static_cast<int64_t>(dx) * dx * ry * ry + static_cast<int64_t>(dy) * dy * rx * rx <=
         static_cast<int64_t>(rx) * rx * ry * ry;
}
}  // namespace

// A selected hit under the point wins over unselected ones, so pressing in an overlap keeps the
// selection for a drag. Without one, the latest hit there is taken. Moving the mouse leaves the
// selection alone; a press on an unselected hit selects it and sounds it.
CRollHit* CDrumRollWnd::HitTest(UINT flags, int x, int y) {
  const PianoBlockList* list = CurrentList();
  if (!list) return nullptr;
  const bool press = (flags & kHitPress) != 0;
  // Class 1 is the largest circle, so this width bounds the others.
  const int widest = DrumCircleDiameter(std::max(1, GetRowHeight()), 1);
  auto make = [&](const PianoNote& n, DWORD extra) {
    const CRect r = GetItemRect(n);
    // Left of the centre keeps the instrument (a drag in time), right of it the time.
    return NewHit(*list, n, CPianoHit::kMiddle | (x < r.left + r.Width() / 2 ? DWORD{CPianoHit::kLeftThird} : 0) | extra, x, y);
  };
  CDocAccess read(m_pDoc);
  if (!read.IsOpen()) return nullptr;
  const PianoNote* chosen = nullptr;
  for (const PianoNote& n : list->notes) {
    // Left edges do not strictly follow start times, because circles differ in size. The slack of
    // one widest circle keeps a small circle from ending the search before a larger one that still
    // reaches x.
    if (GetItemRect(n).left > x + widest) break;
    if (InCircle(GetItemRect(n), x, y) && m_pDoc->IsEventSelected(list->track, list->block, n.event)) chosen = &n;
  }
  if (chosen) {
    CPianoHit* hit = make(*chosen, press && (flags & MK_CONTROL) ? DWORD{CPianoHit::kCtrlOnSelected} : DWORD{0});
    return press ? SoundPressed(hit, read) : hit;
  }
  // Walked from the end, so the later of two overlapping hits, which is also drawn later, is found
  // first.
  for (auto it = list->notes.rbegin(); it != list->notes.rend(); ++it) {
    const PianoNote& n = *it;
    const CRect r = GetItemRect(n);
    if (r.left > x + widest) continue;
    if (r.right + widest < x) break;
    if (!InCircle(r, x, y)) continue;
    // Without a press the hit is reported before any selection call.
    if (!press) return make(n, 0);
    if (!SelectPressed(*list, n, flags, read)) return nullptr;
    return SoundPressed(make(n, CPianoHit::kSelectedByPress), read);
  }
  return nullptr;
}

void CDrumRollWnd::OnRangeSelected() {
  const PianoBlockList* list = CurrentList();
  if (!list) return;
  const CRect band = GetRangeRect();
  // Hits starting at or after the band's right edge are left out, even when the left half of their
  // circle reaches into the band.
  const int end = XToTime(band.right + m_originX);
  CDocEdit edit(m_pDoc, "");
  if (!edit.IsOpen()) return;
  // The band replaces the selection. Clearing comes after the edit has opened, so a refused edit
  // leaves the old selection in place.
  m_pDoc->ClearEventSelection();
  for (const PianoNote& n : list->notes) {
    if (n.start >= end) break;
    CRect hit;
    const CRect circle = GetItemRect(n);
    // The circle's bounding rectangle counts here, so a band that touches just its corner selects
    // the hit.
    if (!hit.IntersectRect(&circle, &band)) continue;
    POSITION handle = n.event;
    m_pDoc->MarkEvent(list->track, list->block, &handle);
  }
}

void CDrumRollWnd::OnTimeRangeSelected() {
  const CRect band = m_range;  // content coordinates
  SelectTimeBand(XToTime(band.left), XToTime(band.right), [&](int start, const tagMPEVENT& e) {
    const bool note = e.kind == MPEVENT_NOTE;
    // Notes take their row and size from bytes 0 and 1, other events from data[1] and data[2]. The
    // mask keeps the row lookup within 0 to 127.
    CRect circle = CircleAt(start, note ? e.bytes[0] & 0x7F : e.data[1] & 0x7F, note ? e.bytes[1] : e.data[2]);
    // CircleAt answers in client coordinates; adding the scroll brings the circle into the band's
    // content coordinates.
    circle.OffsetRect(m_originX, m_originY);
    CRect meet;
    return meet.IntersectRect(&circle, &band) != FALSE;
  });
}

void CDrumRollWnd::RepaintRange() {
  // A left edge of -1 marks that there is no range.
  if (!GetSafeHwnd() || m_range.left == -1) return;
  CRect r = VisibleRange();
  // Invalidation leaves out the right and bottom edges, so the rectangle grows by one pixel there
  // to cover the border.
  r.InflateRect(0, 0, 1, 1);
  InvalidateRect(&r, FALSE);
}

void CDrumRollWnd::ExtendRangeToCaret() {
  // Repainted before and after the change, so both the old band and the new one are refreshed.
  RepaintRange();
  const int h = std::max(1, GetRowHeight());
  const int x = TimeToX(SnapToGrid(m_caretTime));
  const int row = RowOfPitch(m_caretPitch);
  // The band stays one pixel inside the row: row 3 at height 14 spans 43 to 55.
  const int top = row * h + 1, bottom = (row + 1) * h - 1;
  if (m_range.left == -1) {
    m_range.SetRect(x, top, x, bottom);
    m_rangeAnchorRow = row;
  }
  // With a band from 100 to 200, a caret at 150 moves the right edge to 150, while a caret at 80
  // moves the left edge and keeps the right one.
  if (m_range.left < x) m_range.right = x;
  else m_range.left = x;
  // Rows run down the pane: the caret's row bounds the band on its own side of the anchor.
  if (row < m_rangeAnchorRow) {
    m_range.top = top;
  } else if (row == m_rangeAnchorRow) {
    m_range.top = top;
    m_range.bottom = bottom;
  } else {
    m_range.bottom = bottom;
  }
  RepaintRange();
}

bool CDrumRollWnd::IsPointOnNote(const PianoNote& note, int x, int y) { return InCircle(GetItemRect(note), x, y); }

// Brings the caret back to a row in view after scrolling. A caret above the pane takes the top
// row; one below it takes the row found one row height above the bottom. With no scroll, height
// 100 and rows of 14, row 8 starts at 112 and becomes row 86 / 14 = 6. A pane lower than one row
// uses its bottom edge itself.
void CDrumRollWnd::HoldCaretPitch(bool) {
  CRect client(0, 0, 0, 0);
  if (GetSafeHwnd()) GetClientRect(&client);
  const int h = std::max(1, GetRowHeight()), row = RowOfPitch(m_caretPitch);
  if (row < m_originY / h) m_caretPitch = PitchFromY(m_originY);
  else if (row * h >= m_originY + client.Height())
    m_caretPitch = PitchFromY(client.Height() < h ? m_originY + client.Height() : m_originY + client.Height() - h);
}

// Marks every hit of the instrument in the current block. The selection is not cleared first,
// unlike in OnRangeSelected.
void CDrumRollWnd::SelectInstrument(int note) {
  const PianoBlockList* list = CurrentList();
  if (!list) return;
  CWaitCursor wait;
  CDocEdit edit(m_pDoc, "");
  if (!edit.IsOpen()) return;
  for (const PianoNote& n : list->notes)
    if (n.pitch == note) {
      POSITION handle = n.event;
      m_pDoc->MarkEvent(list->track, list->block, &handle);
    }
}

// ---------------------------------------------------------------- the pencil and drops

BOOL CDrumRollWnd::PencilPress(int x, int y, const std::function<DROPEFFECT(COleDataSource*)>& drag) {
  // Nothing is played or inserted unless the block can be edited and the snapped time lies in its
  // area.
  if (!IsBlockEditable(TRUE)) return FALSE;
  StopAuditionTimer();
  // The unsnapped time is kept, because the distance between it and the snapped note becomes the
  // grab offset of the drag.
  const int pointer = XToTime(x + m_originX);
  tagMPEVENT hit = PaletteNote(SnapToGrid(pointer), PitchFromY(y + m_originY));
  if (!IsInBlockArea(static_cast<int>(hit.time), TRUE)) return FALSE;
  PlayNote(hit.bytes[0], hit.bytes[1], hit.bytes[2]);
  COleDataSource* source = nullptr;
  {
    // Read access ends with this scope, so it is not held while the drag runs.
    CDocAccess read(m_pDoc);
    const PianoBlockList* list = CurrentList();
    if (read.IsOpen() && list) {
      CEventTransform out(m_pDoc);
      out.m_track = m_track;
      out.m_block = m_block;
      out.m_grabOffset = pointer - static_cast<int>(hit.time);
      out.m_editorValue = hit.bytes[0];
      auto* record = new tagMPEVENT(hit);
      // The dragged copy carries its time from the block's start: a hit at 1920 in a block
      // starting at 1440 is stored as 480. Times before the start become 0.
      record->time = std::max<int64_t>(static_cast<int64_t>(hit.time) - list->start, 0);
      out.m_events.AddTail(record);
      if (IStorage* root = CreateMemoryStorage()) {
        // If writing fails, the storage is released and source stays null, which leads to the
        // direct insertion below.
        if (out.WriteToStorage(root, 0)) source = m_hitFormat.CreateDataSource(root);
        else root->Release();
      }
    }
  }
  DROPEFFECT effect = DROPEFFECT_NONE;
  if (source) {
    // Set just for the duration of the drag, so that OnDrop can tell the pencil's note from a drag
    // of existing hits.
    m_pencilPending = true;
    effect = drag ? drag(source) : source->DoDragDrop(DROPEFFECT_COPY | DROPEFFECT_MOVE | DROPEFFECT_LINK);
    m_pencilPending = false;
    delete source;
  }
  // An accepted drop has handled the note through the drop target. A plain click, a cancelled drag
  // or a missing source ends with no effect, and the note goes in at the pressed place.
  BOOL inserted = effect != DROPEFFECT_NONE;
  if (!inserted) {
    CString name;
    name.LoadString(zep::piano::IDS_INSERT_EVENT);
    CDocEdit edit(m_pDoc, name);
    hit.flags |= 0x4;  // selected
    inserted = edit.IsOpen() && m_pDoc->InsertEvent(m_track, m_block, &hit, nullptr, TRUE);
  }
  StopAuditionTimer();
  return inserted;
}

BOOL CDrumRollWnd::OnDrop(COleDataObject* data, DROPEFFECT effect, int x, int y) {
  // A move of this pane's own hits is left to the base class. Copies, data from elsewhere and the
  // pencil's note go through DropEvents, and the pending flag picks the name of the step.
  if (m_dragSource && !m_pencilPending && effect == DROPEFFECT_MOVE) return CNoteRollWnd::OnDrop(data, effect, x, y);
  OnDragLeave();
  CCmdNameString name;
  if (m_pencilPending) name.LoadString(zep::piano::IDS_INSERT_EVENT);
  else name.LoadString(zep::piano::IDS_COPY_STEP);
  return DropEvents(data, x, y, name);
}

// ---------------------------------------------------------------- the kit's program events

void CDrumRollWnd::OnListBegin(const PianoBlockList& list) {
  // Opens the block's entry before OnListEvent offers its events; without an instrument pane the
  // three list callbacks do nothing.
  if (m_inst) m_inst->BeginEntry(list.track, list.block);
}

void CDrumRollWnd::OnListEvent(const PianoBlockList& list, POSITION event, const tagMPEVENT& e) {
  if (m_inst) m_inst->OfferEvent(list.track, list.block, 0, event, e);
}

void CDrumRollWnd::OnListsLoaded() {
  if (!m_inst) return;
  // Runs once the lists are loaded; the cache is rescanned before the current kit is read again.
  m_inst->RescanCache();
  m_inst->RereadCurrentKit();
}

// ---------------------------------------------------------------- context menu

void CDrumRollWnd::OnContextMenu(CWnd*, CPoint point) {
  // The menu belongs to the drum frame, so under another kind of frame none is shown.
  auto* frame = dynamic_cast<CDrumPropPage*>(GetParentFrame());
  if (!frame) return;
  // From the keyboard the point lies outside: the menu opens at the pane's corner.
  CPoint inside = point;
  ScreenToClient(&inside);
  if (inside.x < 0 || inside.y < 0) {
    // Each coordinate is corrected separately: (-5, 40) becomes (0, 40). The point then returns to
    // screen coordinates, which ShowGridMenu expects.
    inside.SetPoint(std::max<LONG>(0, inside.x), std::max<LONG>(0, inside.y));
    ClientToScreen(&inside);
    point = inside;
  }
  frame->ShowGridMenu(point);
}
