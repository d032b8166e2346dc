// The canvas's mouse: hit tests of blocks and chords, the five tools' presses and releases,
// double clicks, the selection rectangle and the block stretch (both modal loops that scroll
// the view at the edges), the pencil's style menu, the cursor and the status bar texts.
#include <algorithm>
#include <cstring>

#include "framework/ui/DetectDrag.h"
#include "framework/doc/Lists.h"
#include "platform/afx/CriticalSection.h"
#include "platform/afx/ui/App.h"
#include "platform/afx/ui/Cursors.h"
#include "platform/afx/ui/FrameWnd.h"
#include "platform/afx/ui/Menu.h"
#include "platform/afx/ui/MessageLoop.h"
#include "platform/afx/ui/StatusBar.h"
#include "platform/afx/ui/WindowDC.h"
#include "plugins/arrange/doc/ArrangeDoc.h"
#include "plugins/arrange/doc/ArrangePaths.h"
#include "plugins/arrange/doc/SongGuards.h"
#include "plugins/arrange/ui/ArrangeCanvas.h"
#include "plugins/arrange/ui/ChordDlg.h"
#include "plugins/arrange/ui/CreateStyleDlg.h"
#include "plugins/arrange/ui/UiIds.h"
#include "plugins/arrange/ui/UiText.h"

namespace {

constexpr UINT IDS_CREATE_BLOCK = 815, IDS_DELETE_BLOCK = 816, IDS_RESIZE = 818, IDS_DELETE_CHORDS = 831;
// The timer id doubles as the direction: OnTimer hands it to the view as the wParam of
// WM_CANVAS_SCROLL, and m_scrollTimer holds whichever of the two is running.
constexpr UINT_PTR kScrollLeft = 1, kScrollRight = 2;
constexpr UINT kScrollMs = 10;
// The pencil and stretch rows: presses from here on stretch, cursors show from the next.
constexpr int kStretchTop = 216, kCursorTop = 218;
// Results of the chord hit test. All three are nonzero, so callers may test them as plain truth;
// only kPlainHit lets a press go on into a drag.
constexpr DWORD kPlainHit = 0xFFFF, kAddedHit = 0x1FFFF, kRemovedHit = 0x2FFFF;

using arrange::UndoText;

// The bottom line belongs to the lane, which is why SelectChordsInRange builds its lane rectangle
// to kChordLaneBottom + 1.
bool InChordLane(int y) { return y >= 0 && y <= CArrangeCanvas::kChordLaneBottom; }
bool InRuler(int y) { return y >= CArrangeCanvas::kRulerTop && y < 40; }

}  // namespace

// ---------------------------------------------------------------- hit tests

BOOL CArrangeCanvas::IsBlockSelected(CStyleBlk* b) const {
  return std::find(m_selectedBlocks.begin(), m_selectedBlocks.end(), b) != m_selectedBlocks.end();
}

// Takes client coordinates and adds m_scroll to compare in song pixels. A block covers its start
// pixel but not its end pixel, so where one block ends at 100 and the next begins there, x = 100
// hits the second.
CStyleBlk* CArrangeCanvas::HitTestAmong(int visibleX, int y, bool selectedOnly) {
  if (!m_editor || y < kBlockTop || y >= kBlockBottom) return nullptr;
  const int x = visibleX + m_scroll;
  std::vector<CStyleBlk*> under;
  auto consider = [&](CStyleBlk* b) {
    if (b && b->m_visible && TimeToX(b->GetTimeTop()) <= x && x < TimeToX(b->GetTimeEnd())) under.push_back(b);
  };
  if (selectedOnly) {
    for (CStyleBlk* b : m_selectedBlocks) consider(b);
  } else {
    for (POSITION p = m_editor->GetHeadStylePos(); p;) {
      CStyleBlk* b = nullptr;
      if (!m_editor->GetNextStyle(p, &b)) break;
      consider(b);
    }
  }
  // As drawn: the latest start lies on top, of equal starts the shorter.
  CStyleBlk* best = nullptr;
  // With blocks of 0 to 960 and 480 to 960 under the mouse, the second wins by its later start.
  // Both comparisons are strict, so of two blocks with equal start and end the first one met
  // stays.
  for (CStyleBlk* b : under)
    if (!best || b->GetTimeTop() > best->GetTimeTop() ||
        (b->GetTimeTop() == best->GetTimeTop() && b->GetTimeEnd() < best->GetTimeEnd()))
      best = b;
  return best;
}

CStyleBlk* CArrangeCanvas::HitTestBlock(int visibleX, int y) { return HitTestAmong(visibleX, y, false); }

CStyleBlk* CArrangeCanvas::HitTestSelectedBlock(int visibleX, int y) { return HitTestAmong(visibleX, y, true); }

// Selects one chord in both places the document keeps for it, the marks and the list of selected
// events; whoever deselects a chord has to undo both. Needs an open edit, which the callers
// provide.
BOOL CArrangeCanvas::MarkChord(ChordEntry& c) {
  POSITION event = c.event;
  if (!m_doc->MarkEvent(m_editor->m_markerTrack, m_editor->m_markerBlock, &event)) return FALSE;
  // MarkEvent may hand back another position for the event. It is stored in the entry, because
  // later tests, deletes and unmarks go by c.event.
  if (event) {
    CSingleLock hold(&m_doc->m_lock, TRUE);
    c.event = event;
  }
  m_doc->AddSelectedEvent(c.event);
  return TRUE;
}

void CArrangeCanvas::DeselectOutsideChords() {
  m_doc->ClearSelection();
  // Events selected in other blocks than the chords' own.
  std::vector<std::pair<POSITION, POSITION>> others;
  // The foreign blocks are gathered first and unmarked afterwards, so that the selection map isn't
  // changed while it is being walked.
  for (POSITION p = m_doc->RebuildEventSelection(); p;) {
    POSITION track = nullptr, block = nullptr;
    CSelEventMap* map = nullptr;
    m_doc->GetNextSelBlockMap(p, &track, &block, &map);
    if (track != m_editor->m_markerTrack || block != m_editor->m_markerBlock) others.emplace_back(track, block);
  }
  for (auto [track, block] : others) {
    CPtrList events;
    if (!m_doc->CollectSelEvents(track, block, &events)) continue;
    for (POSITION e = events.GetHeadPosition(); e;) m_doc->UnmarkEvent(track, block, static_cast<POSITION>(events.GetNext(e)));
  }
}

// Shared body of the chord hit tests. With select it changes the selection and returns a hit code;
// without it, it only records m_hoverChord and the index and returns 0 even on a hit, so such
// callers must look at those two instead.
DWORD CArrangeCanvas::HitTestChords(UINT flags, int visibleX, int y, BOOL select, bool selectedOnly, int* index) {
  if (index) *index = -1;
  if (!Attached() || !GetSafeHwnd()) return 0;
  CDocEditGuard edit;
  edit.Open(m_doc, "");
  if (!m_doc->IsEditOpen()) return 0;
  // Runs before the lane test: a selecting call drops what is selected in other blocks even when
  // the point misses the lane.
  if (select) DeselectOutsideChords();
  if (!InChordLane(y)) {
    m_hoverChord = -1;
    return 0;
  }
  if (!select) m_hoverChord = -1;
  CClientDC dc(this);
  CFont* old = dc.SelectObject(&m_chordFont);
  CRect client;
  GetClientRect(&client);
  const int64_t right = XToTime(client.right, 0);
  int found = -1;
  // Stopping at the first chord past the right edge relies on m_chords being in time order. The
  // search also ends at the first hit, so where a selected name runs over the next chord, the
  // earlier one gets the press.
  for (size_t i = 0; i < m_chords.size() && found < 0 && m_chords[i].time <= right; ++i) {
    const bool selected = m_doc->IsEventSelected(m_chords[i].event);
    if (selectedOnly && !selected) continue;
    const int x = TimeToX(m_chords[i].time) - m_scroll;
    // A chord whose start has scrolled off to the left can't be hit, even by the part of its name
    // that would reach into view.
    if (x < 0) continue;
    const CSize size = dc.GetTextExtent(m_chords[i].name);
    // For a name 40 pixels wide at x = 50 the edge is 93. If the next chord starts at 70, an
    // unselected name is cut to 70, while a selected one keeps 93.
    int edge = x + size.cx + 3;
    // A name runs under the next one; only a selected one is hit over its whole width.
    if (!selectedOnly && !selected && i + 1 < m_chords.size())
      edge = std::min(edge, TimeToX(m_chords[i + 1].time) - m_scroll);
    if (x <= visibleX && visibleX < edge && y >= 5 && y < 5 + std::max<int>(size.cy, 1)) found = static_cast<int>(i);
  }
  dc.SelectObject(old);
  if (found < 0) return 0;
  if (index) *index = found;
  if (!select) {
    m_hoverChord = found;
    return 0;
  }
  ChordEntry& c = m_chords[static_cast<size_t>(found)];
  const BOOL control = (flags & MK_CONTROL) != 0;
  DWORD code = kPlainHit;
  // The double click's case: whatever else was selected, this chord alone is left selected.
  if (selectedOnly) {
    m_doc->ClearEventSelection();
    for (const ChordEntry& other : m_chords) m_doc->RemoveSelectedEvent(other.event);
    MarkChord(c);
  } else if (m_doc->IsEventSelected(c.event)) {
    // Pressing a selected chord without Ctrl changes nothing, so that several selected chords can
    // be dragged by any one of them.
    if (control) {
      m_doc->UnmarkEvent(m_editor->m_markerTrack, m_editor->m_markerBlock, c.event);
      m_doc->RemoveSelectedEvent(c.event);
      code = kRemovedHit;
    }
  } else {
    if (!control) {
      m_doc->ClearEventSelection();
      for (const ChordEntry& other : m_chords) m_doc->RemoveSelectedEvent(other.event);
    }
    MarkChord(c);
    if (control) code = kAddedHit;
  }
  edit.EndEdit(TRUE);
  Invalidate(FALSE);
  return code;
}

DWORD CArrangeCanvas::HitTestChord(UINT flags, int visibleX, int y, BOOL select, int* index) {
  return HitTestChords(flags, visibleX, y, select, false, index);
}

DWORD CArrangeCanvas::HitTestSelectedChord(int visibleX, int y, BOOL select, int* index) {
  const DWORD code = HitTestChords(0, visibleX, y, select, true, index);
  return code ? kPlainHit : 0;
}

// Clears the document's selection only. m_selectedBlocks belongs to the canvas, and callers that
// want it emptied do so themselves.
void CArrangeCanvas::ClearHostSelection() {
  if (!Attached()) return;
  CDocEditGuard edit;
  edit.Open(m_doc, "");
  if (!m_doc->IsEditOpen()) return;
  m_doc->ClearSelection();
  m_doc->ClearEventSelection();
  for (const ChordEntry& c : m_chords) m_doc->RemoveSelectedEvent(c.event);
}

// Replaces the chord selection by the chords whose times lie in the drag, provided the rectangle
// touches the chord lane. Returns TRUE only if a chord was marked, which lets the caller turn to
// blocks instead.
BOOL CArrangeCanvas::SelectChordsInRange() {
  // Without a window the lane keeps zero width, the intersection is empty and nothing is selected.
  CRect lane(0, 0, 0, kChordLaneBottom + 1);
  if (GetSafeHwnd()) {
    CRect client;
    GetClientRect(&client);
    lane.right = client.right;
  }
  CRect meet;
  CRect drag = m_dragRect;
  drag.NormalizeRect();
  // A rectangle of no height still crosses the lane it lies in.
  if (drag.bottom == drag.top) ++drag.bottom;
  if (drag.right == drag.left) ++drag.right;
  if (!Attached() || !meet.IntersectRect(&drag, &lane)) return FALSE;
  if (!m_editor->OpenEdit(" ")) return FALSE;
  const int64_t start = XToTime(m_dragRect.left, 0), end = XToTime(m_dragRect.right, 0);
  m_doc->ClearEventSelection();
  for (const ChordEntry& c : m_chords) m_doc->RemoveSelectedEvent(c.event);
  BOOL any = FALSE;
  for (ChordEntry& c : m_chords) {
    if (c.time >= end) break;
    if (c.time >= start && MarkChord(c)) any = TRUE;
  }
  // CloseEdit gets FALSE when the edit changed something and TRUE when it came to nothing; the
  // other edits here follow the same convention.
  m_editor->CloseEdit(any ? FALSE : TRUE);
  Invalidate(FALSE);
  return any;
}

// Adds to m_selectedBlocks without clearing it, and skips blocks already there, so calling it
// twice for one rectangle does no harm. The result tells whether any block was met, newly selected
// or not.
BOOL CArrangeCanvas::SelectBlocksInRect() {
  if (!m_editor) return FALSE;
  CRect drag = m_dragRect;
  drag.NormalizeRect();
  BOOL met = FALSE;
  for (POSITION p = m_editor->GetHeadStylePos(); p;) {
    CStyleBlk* b = nullptr;
    if (!m_editor->GetNextStyle(p, &b)) break;
    if (!b || !b->m_visible) continue;
    // The comparison is written out because IntersectRect finds nothing for a rectangle without
    // width or height, whereas a straight vertical drag through a block should take it.
    const CRect r(TimeToX(b->GetTimeTop()) - m_scroll, kBlockTop, TimeToX(b->GetTimeEnd()) - m_scroll, kBlockBottom);
    // Edges count: a rectangle drawn along a block's side still takes it.
    if (r.left <= drag.right && drag.left < r.right && r.top <= drag.bottom && drag.top < r.bottom) {
      met = TRUE;
      if (!IsBlockSelected(b)) m_selectedBlocks.push_back(b);
    }
  }
  if (met && GetSafeHwnd()) Invalidate(FALSE);
  return met;
}

// The Ctrl press. Blocks and chords aren't kept selected together: adding a block drops the
// chords, and hitting a chord drops the blocks. A press on empty ground leaves the selected blocks
// alone.
void CArrangeCanvas::ToggleSelectionAt(CPoint point) {
  if (CStyleBlk* b = HitTestBlock(point.x, point.y)) {
    if (IsBlockSelected(b)) {
      std::erase(m_selectedBlocks, b);
    } else {
      ClearHostSelection();
      m_selectedBlocks.push_back(b);
    }
    Invalidate(FALSE);
    return;
  }
  if (HitTestChord(MK_CONTROL, point.x, point.y, TRUE)) {
    m_selectedBlocks.clear();
    Invalidate(FALSE);
  }
}

// Takes the last rectangle off the screen. Its sides are kept as song times, so they are converted
// with the present scroll and the right strip is repainted even if the view has moved since.
void CArrangeCanvas::ClearRubberBand() {
  if (m_rubberBand.rect.IsRectEmpty() && m_rubberBand.from == m_rubberBand.to) return;
  CRect old(TimeToX(m_rubberBand.from) - m_scroll, m_rubberBand.rect.top, TimeToX(m_rubberBand.to) - m_scroll,
            m_rubberBand.rect.bottom);
  old.NormalizeRect();
  m_rubberBand = RubberBand{};
  if (GetSafeHwnd()) {
    // One pixel more on each side, since an invalidated rectangle leaves out its own right and
    // bottom line, where the outline may lie.
    old.InflateRect(1, 1);
    InvalidateRect(&old, FALSE);
  }
}

// ---------------------------------------------------------------- status

void CArrangeCanvas::SetPane(int pane, const CString& text) {
  CFrameWnd* frame = GetParentFrame();
  if (!frame) return;
  if (CStatusBar* bar = dynamic_cast<CStatusBar*>(frame->GetDlgItem(AFX_IDW_STATUS_BAR))) bar->SetPaneText(pane, text);
}

// Fills the three panes: block in 0, chord in 1, position and key in 2. While the song plays,
// block and chord stay blank and their hit tests are skipped. It also sets m_hoverBlock.
void CArrangeCanvas::UpdateDragStatus(CPoint point) {
  if (!Attached()) return;
  const BOOL playing = m_editor->IsPlaying();
  CString block;
  m_hoverBlock = playing ? nullptr : HitTestBlock(point.x, point.y);
  if (CStyleBlk* b = m_hoverBlock) {
    // Only the last folder is shown: "/Styles/Jazz/" loses its final slash and then everything up
    // to the last remaining one, leaving "Jazz".
    CString folder = b->GetStyleFolder();
    if (!folder.IsEmpty() && folder[folder.GetLength() - 1] == '/') folder = folder.Left(folder.GetLength() - 1);
    const int slash = folder.ReverseFind('/');
    block.Format("%s : %s : %s", static_cast<const char*>(slash >= 0 ? folder.Mid(slash + 1) : folder),
                 static_cast<const char*>(b->GetStyleName()), static_cast<const char*>(b->GetSectionName()));
  }
  SetPane(0, block);
  CString position = PositionText(point.x);
  const CString key = GetKeyText(XToMeasPos(point.x).measure);
  if (!key.IsEmpty()) position += " : " + key;
  SetPane(2, position);
  CString chord;
  if (!playing) {
    // The return value is 0 by design here; the result is read from m_hoverChord.
    HitTestChord(0, point.x, point.y, FALSE);
    if (m_hoverChord >= 0 && m_hoverChord < static_cast<int>(m_chords.size()))
      chord = m_chords[static_cast<size_t>(m_hoverChord)].name;
    // A chord box under the mouse overrides the chord name found above. Items work in song pixels
    // horizontally, hence the added scroll.
    if (CChordBoxItem* item = HitTestItem(point.x, point.y)) {
      chord = item->GetTextAt(point.x + m_scroll, point.y);
      item->OnHover(point.x + m_scroll, point.y);
    }
  }
  SetPane(1, chord);
}

void CArrangeCanvas::OnMouseMove(UINT, CPoint point) { UpdateDragStatus(point); }

// ---------------------------------------------------------------- buttons

void CArrangeCanvas::OnLButtonDown(UINT flags, CPoint point) {
  if (!Attached()) return;
  // The order of the tests below is the order of precedence: chord boxes, ruler, Ctrl, and only
  // then the chosen tool.
  ClearRubberBand();
  if (CChordBoxItem* item = HitTestItem(point.x, point.y)) {
    CloseRowList();
    item->OnButtonDown(point.x + m_scroll, point.y, FALSE);
    // The box gets the matching release in OnLButtonUp wherever the mouse is by then, thanks to
    // the capture.
    m_captured = item;
    SetCapture();
    return;
  }
  if (InRuler(point.y)) {
    // The ruler locates the song.
    m_editor->SetCurPos(static_cast<unsigned>(XToTime(point.x, 2)), 1);
    Invalidate(FALSE);
    return;
  }
  if (flags & MK_CONTROL) {
    ToggleSelectionAt(point);
    return;
  }
  // Tools 3 and 4 work on blocks only, so in the chord lane they act as tool 0. OnLButtonUp maps
  // them the same way; the two must agree.
  const int tool = InChordLane(point.y) && (m_tool == 3 || m_tool == 4) ? 0 : m_tool;
  ToolPress(tool, flags, point);
}

// The press half of each tool. Tools 0, 1 and 4 finish their work here, partly in modal loops;
// tools 2 and 3 only select here and do their work in ToolRelease.
BOOL CArrangeCanvas::ToolPress(int tool, UINT flags, CPoint point) {
  switch (tool) {
    case 0: {
      int index = -1;
      if (const DWORD code = HitTestChord(flags, point.x, point.y, TRUE, &index)) {
        m_selectedBlocks.clear();
        Invalidate(FALSE);
        // Chords just added or removed with Ctrl don't start a drag.
        if (code == 0xFFFF) DragSelection(FALSE, point, nullptr);
        return TRUE;
      }
      ClearHostSelection();
      CStyleBlk* b = HitTestBlock(point.x, point.y);
      if (!b) {
        StartRectangle(point);
        return TRUE;
      }
      const BOOL shift = (flags & MK_SHIFT) != 0;
      // A press on a block that is already selected keeps the whole selection, so a group can be
      // dragged; Shift takes the block out of it instead. On an unselected block Shift adds, and
      // without Shift the block replaces the others.
      if (IsBlockSelected(b)) {
        if (shift) std::erase(m_selectedBlocks, b);
      } else {
        if (!shift) m_selectedBlocks.clear();
        m_selectedBlocks.push_back(b);
      }
      Invalidate(FALSE);
      // Paints the new selection at once, before the drag takes over in a loop of its own.
      UpdateWindow();
      DragSelection(TRUE, point, b);
      return TRUE;
    }
    case 1: {
      // In the chord lane this tool selects the chord it hits, or opens the dialog to insert one
      // at the pressed time.
      if (InChordLane(point.y)) {
        if (HitTestChord(flags, point.x, point.y, TRUE)) {
          m_selectedBlocks.clear();
          Invalidate(FALSE);
        } else {
          OpenChordDialog(XToTime(point.x, 2), nullptr);
        }
        return TRUE;
      }
      ClearHostSelection();
      m_selectedBlocks.clear();
      Invalidate(FALSE);
      // Above the stretch rows a press does no more than the clearing just done.
      if (point.y < kStretchTop) return TRUE;
      SetCapture();
      const CPoint anchor(point.x, kBlockTop);
      if (CStyleBlk* b = HitTestBlock(point.x, point.y)) {
        // The distance from the mouse to the block's end, kept through the drag so that the end
        // doesn't jump to the mouse. With the end at 300 and a press at 280 it is 20, and moving
        // to 340 aims at 360 before snapping.
        m_grabOffset = TimeToX(b->GetTimeEnd()) - m_scroll - point.x;
        m_selectedBlocks.assign(1, b);
        // The block's start is the fixed side, so the drag moves its end whichever part of the
        // block was pressed.
        StretchLoop(anchor, b->GetTimeTop());
      } else {
        // With no block selected, StretchLoop ends in the style menu for a new block rather than
        // in a resize.
        m_grabOffset = 0;
        StretchLoop(anchor, XToTime(point.x, 1));
      }
      return TRUE;
    }
    case 2: {
      if (InChordLane(point.y)) {
        if (HitTestChord(flags, point.x, point.y, TRUE)) return TRUE;
      } else {
        ClearHostSelection();
      }
      CStyleBlk* b = HitTestBlock(point.x, point.y);
      if (!b) {
        // The rectangle's loop swallows the button-up, so no ToolRelease follows: a rectangle only
        // selects, and it takes a further press and release on one of its blocks to delete them.
        StartRectangle(point);
      } else if (!IsBlockSelected(b)) {
        m_selectedBlocks.assign(1, b);
        Invalidate(FALSE);
      }
      return TRUE;
    }
    case 3:
      if (CStyleBlk* b = HitTestBlock(point.x, point.y)) {
        m_selectedBlocks.assign(1, b);
        Invalidate(FALSE);
        ClearHostSelection();
      } else {
        m_selectedBlocks.clear();
        Invalidate(FALSE);
      }
      return TRUE;
    case 4:
      if (CStyleBlk* b = HitTestBlock(point.x, point.y)) {
        // Each press adds a block to the selection, so blocks clicked one after another are
        // connected.
        if (!IsBlockSelected(b)) m_selectedBlocks.push_back(b);
      } else {
        ClearHostSelection();
        StartRectangle(point);
      }
      // After a press on empty ground this runs once the rectangle loop has returned, on the
      // blocks it caught.
      ConnectSelectedBlocks();
      Invalidate(FALSE);
      return TRUE;
    default:
      return FALSE;
  }
}

void CArrangeCanvas::OnLButtonUp(UINT, CPoint point) {
  if (m_captured) {
    ReleaseCapture();
    CChordBoxItem* item = m_captured;
    // Cleared before the box is called, so that nothing reached from there finds a stale capture.
    m_captured = nullptr;
    const int e = item->OnButtonUp(point.x + m_scroll, point.y, FALSE);
    CChordBoxItem* r = HitTestItem(point.x, point.y);
    // Released on the same box, and the box has a negative measure count: its chord is written
    // into the song as one undo step. The range is cleared first, because doing it after the
    // insert would remove the new chord too.
    if (r == item && item->GetMeasureCount() < 0) {
      if (m_editor->OpenEdit(UndoText(arrange::IDS_INSERT_CHORD, "Insert Chord Event"))) {
        ReplaceChordsUnderItem(item->GetStartTime(), item->GetEndTime() + 1, item);
        DeleteChordsInRange(item->GetStartTime(), item->GetEndTime());
        InsertItemChord(item);
        m_editor->CloseEdit(FALSE);
      }
    } else if (e != 0) {
      // The drop zone: the box's rows to choose from, over it and downwards.
      CRect rect = item->m_rect;
      rect.OffsetRect(-m_scroll, 0);
      // The height given to a drop-down combo box at its creation includes the opened list, so the
      // extra 400 pixels are room for the rows.
      rect.bottom += 400;
      OpenRowList(rect, item);
    } else if (r == item) {
      ApplyChordBox(item, FALSE);
    }
    Invalidate(FALSE);
    return;
  }
  if (!Attached() || InRuler(point.y)) return;
  const int tool = InChordLane(point.y) && (m_tool == 3 || m_tool == 4) ? 0 : m_tool;
  ToolRelease(tool, point);
}

// The release half. Deleting and dividing wait for the release and need it to fall on a selected
// block, so moving off before letting go cancels them; deleting chords doesn't depend on the
// place.
BOOL CArrangeCanvas::ToolRelease(int tool, CPoint point) {
  if (tool == 2) {
    if (m_selectedBlocks.empty()) {
      if (!m_editor->OpenEdit(UndoText(IDS_DELETE_CHORDS, "Delete Chord Event"))) return TRUE;
      // The positions are collected before the first delete, so that the selection tests don't run
      // on a song already half changed.
      std::vector<POSITION> doomed;
      for (const ChordEntry& c : m_chords)
        if (m_doc->IsEventSelected(c.event)) doomed.push_back(c.event);
      for (POSITION e : doomed) m_doc->DeleteEvent(m_editor->m_markerTrack, m_editor->m_markerBlock, e);
      ClearHostSelection();
      m_editor->CloseEdit(doomed.empty() ? TRUE : FALSE);
    } else if (CStyleBlk* b = HitTestBlock(point.x, point.y); b && IsBlockSelected(b)) {
      if (!m_editor->OpenEdit(UndoText(IDS_DELETE_BLOCK, "Delete StyleBlock"))) return TRUE;
      for (CStyleBlk* s : m_selectedBlocks) m_editor->RemoveAtStyle(s);
      m_editor->CloseEdit(FALSE);
      // The removed blocks must not stay behind as pointers in the selection.
      m_selectedBlocks.clear();
    }
    Invalidate(FALSE);
    return TRUE;
  }
  if (tool == 3) {
    if (CStyleBlk* b = HitTestBlock(point.x, point.y); b && IsBlockSelected(b)) DivideBlockAt(b, point.x);
    return TRUE;
  }
  return tool == 0 || tool == 1 || tool == 4;
}

void CArrangeCanvas::OnLButtonDblClk(UINT, CPoint point) {
  if (!Attached()) return;
  ClearRubberBand();
  // Deselects events only; m_selectedBlocks is left for the code below to judge by.
  auto deselectAll = [this] {
    CDocEditGuard edit;
    if (!edit.Open(m_doc, "")) return;
    m_doc->ClearEventSelection();
    for (const ChordEntry& c : m_chords) m_doc->RemoveSelectedEvent(c.event);
    edit.EndEdit(TRUE);
  };
  // Windows delivers the first click as an ordinary press, so a double-clicked block is already
  // selected here. The view then opens its properties.
  if ((m_tool == 0 || m_tool == 1) && !m_selectedBlocks.empty()) {
    deselectAll();
    if (CStyleBlk* b = HitTestBlock(point.x, point.y)) {
      m_selectedBlocks.assign(1, b);
      Invalidate(FALSE);
      if (CWnd* view = GetParent()) view->SendMessage(WM_COMMAND, arrange::ID_BLOCK_PROPERTIES, 0);
    }
    return;
  }
  if ((m_tool == 0 || m_tool == 1) && InChordLane(point.y)) {
    int index = -1;
    // Again the first click has selected the chord, so looking among the selected ones is enough,
    // and it makes the whole width of the name count. A miss means inserting at that time.
    if (HitTestSelectedChord(point.x, point.y, TRUE, &index) && index >= 0) {
      const ChordEntry& c = m_chords[static_cast<size_t>(index)];
      OpenChordDialog(c.time, c.event);
    } else {
      OpenChordDialog(XToTime(point.x, 2), nullptr);
    }
    return;
  }
  deselectAll();
  Invalidate(FALSE);
}

// With an event the dialog changes that chord, without one it inserts at the given time. If
// m_openChordDialog is set, it takes the place of the whole method.
void CArrangeCanvas::OpenChordDialog(int64_t time, POSITION event) {
  if (m_openChordDialog) {
    m_openChordDialog(time, event);
    return;
  }
  if (!Attached()) return;
  BYTE record[8] = {};
  int size = 0;
  if (event) {
    CDocReadGuard read(m_doc);
    tagMPEVENT rec{};
    if (read.IsOpen() && m_doc->GetEvent(m_editor->m_markerTrack, m_editor->m_markerBlock, event, &rec, 0x3F0000)) {
      if (rec.data && rec.length >= 8 && IsChordData(rec.data, rec.length)) {
        // The eight bytes are copied out so that the event record can be cleared and the read
        // guard closed before the modal dialog runs.
        std::memcpy(record, rec.data, 8);
        size = 8;
      }
      ClearEventRecord(&rec);
    }
    // The event is gone or holds no chord data, so there is nothing to change.
    if (!size) return;
  }
  CChordDlg dlg(m_doc, m_editor, time, size ? record : nullptr, size,
                size ? CChordDlg::IDS_CHANGE_CAPTION : CChordDlg::IDS_INSERT_CAPTION, this);
  dlg.SetEvent(size ? event : nullptr);
  dlg.DoModal();
  // The dialog may return with its edit still open; it is closed here as a change.
  if (dlg.IsEditOpen()) m_editor->CloseEdit(FALSE);
  Invalidate(FALSE);
}

// ---------------------------------------------------------------- drag loops

void CArrangeCanvas::StartRectangle(CPoint point) {
  m_selectedBlocks.clear();
  Invalidate(FALSE);
  SelectionRectangleLoop(point, XToTime(point.x, 2));
}

// The anchor is kept as a time as well as a point, so that it stays with the song when the view
// scrolls during the drag.
void CArrangeCanvas::SelectionRectangleLoop(CPoint anchor, int64_t anchorTime) {
  m_anchor = anchor;
  m_anchorTime = anchorTime;
  m_dragRect = CRect(anchor, anchor);
  const BOOL moved = DragLoop(1);
  if (moved == TRUE) {
    // Where the drag began decides what it prefers: from the chord lane chords, with blocks only
    // if no chord was caught; from the stretch rows blocks first; from the area between them both.
    if (InChordLane(m_anchor.y)) {
      if (!SelectChordsInRange()) SelectBlocksInRect();
    } else if (m_anchor.y >= kStretchTop) {
      if (!SelectBlocksInRect() && !SelectChordsInRange()) SelectBlocksInRect();
    } else {
      SelectChordsInRange();
      SelectBlocksInRect();
    }
  }
  if (GetSafeHwnd()) Invalidate(FALSE);
}

void CArrangeCanvas::StretchLoop(CPoint anchor, int64_t anchorTime) {
  m_anchor = anchor;
  m_anchorTime = anchorTime;
  const int left = TimeToX(anchorTime) - m_scroll;
  m_dragRect = CRect(left, anchor.y, left, anchor.y + StyleBlockHeight());
  m_focusShown.SetRectEmpty();
  // A plain click gets here as well, since DragLoop reports TRUE for a stretch even without
  // movement; only a broken-off drag does nothing.
  if (DragLoop(5) != -1) {
    if (!m_selectedBlocks.empty()) ResizeSelectedBlock();
    else ShowStyleChoiceMenu();
  }
  if (GetSafeHwnd()) Invalidate(FALSE);
}

// TRUE when the loop ended by the button or Escape after the mouse moved, FALSE when it ended
// so without a move, -1 when it was broken off.
BOOL CArrangeCanvas::DragLoop(int mode) {
  m_dragMode = mode;
  if (CWnd::GetCapture() != this) SetCapture();
  BOOL result = -1;
  bool moved = false;
  for (;;) {
    MSG msg{};
    const BOOL got = ::GetMessage(&msg, nullptr, 0, 0);
    if (got != TRUE) {
      // WM_QUIT was taken out of the queue by this inner loop and must be posted again, or the
      // program's main loop would never see it.
      if (got == FALSE) ::PostQuitMessage(static_cast<int>(msg.wParam));
      break;
    }
    if (msg.message == WM_MOUSEMOVE && msg.hwnd == GetSafeHwnd()) {
      // The casts to short keep the sign: with the mouse captured, a position left of the window
      // arrives as 0xFFF6 and must be read as -10, not 65526.
      const int x = static_cast<short>(LOWORD(msg.lParam)), y = static_cast<short>(HIWORD(msg.lParam));
      CRect bounds;
      GetClientRect(&bounds);
      // The rectangle names what lies under the mouse on every move; the stretch once it has moved.
      if (mode == 1) UpdateDragStatus(CPoint(x, y));
      if (m_scrollTimer) {
        // While the view scrolls, moves outside the edges are left to OnTimer, which reads the
        // cursor itself. The first move back inside stops the timer.
        if (x <= bounds.left || x >= bounds.right) continue;
        KillTimer(m_scrollTimer);
        m_scrollTimer = 0;
      }
      moved = true;
      DragTo(x, std::clamp(y, 0, static_cast<int>(bounds.bottom)));
      if (mode == 5) UpdateDragStatus(CPoint(x, y));
      if (x <= bounds.left) m_scrollTimer = SetTimer(kScrollLeft, kScrollMs, nullptr);
      else if (x >= bounds.right) m_scrollTimer = SetTimer(kScrollRight, kScrollMs, nullptr);
      continue;
    }
    // This message isn't dispatched, so OnLButtonUp doesn't run after a drag loop.
    if (msg.message == WM_LBUTTONUP || (msg.message == WM_KEYDOWN && msg.wParam == VK_ESCAPE)) {
      result = moved ? TRUE : FALSE;
      break;
    }
    // The right button breaks the drag off, leaving the result at -1.
    if (msg.message == WM_RBUTTONDOWN) break;
    // Keys other than Escape are dropped, so that no keyboard command changes the song in the
    // middle of a drag.
    if (msg.message == WM_KEYDOWN || msg.message == WM_KEYUP || msg.message == WM_CHAR) continue;
    // Another window taking the mouse ends the drag.
    if (msg.message == WM_CAPTURECHANGED && msg.hwnd == GetSafeHwnd()) break;
    ::DispatchMessage(&msg);
    // A dispatched message may have destroyed the window; hence also the handle tests after the
    // loop.
    if (!GetSafeHwnd()) break;
  }
  if (GetSafeHwnd() && CWnd::GetCapture() == this) ::ReleaseCapture();
  if (m_scrollTimer && GetSafeHwnd()) KillTimer(m_scrollTimer);
  m_scrollTimer = 0;
  // Drawing with an empty rectangle removes the last focus frame from the screen.
  if (mode == 5 && !m_focusShown.IsRectEmpty()) DrawDragFocus(CRect());
  m_dragMode = 0;
  if (GetSafeHwnd()) Invalidate(FALSE);
  // A stretch ends the same by the button or Escape, moved or not.
  if (mode == 5 && result == FALSE) result = TRUE;
  return result;
}

// One step of a drag, called by the mouse moves and by the scroll timer. The fixed side is
// computed from m_anchorTime each time: an anchor first at x = 300 lies at 250 once the view has
// scrolled 50 pixels.
void CArrangeCanvas::DragTo(int x, int y) {
  x = std::max(0, x);
  if (m_dragMode == 1) {
    const CRect before = m_dragRect;
    m_dragRect = CRect(TimeToX(m_anchorTime) - m_scroll, m_anchor.y, TimeToX(XToTime(x, 2)) - m_scroll, y);
    CRect band = m_dragRect;
    band.NormalizeRect();
    m_rubberBand.rect = band;
    m_rubberBand.from = XToTime(band.left, 2);
    m_rubberBand.to = XToTime(band.right, 2);
    if (GetSafeHwnd()) {
      // The old and the new rectangle are repainted together, so the old outline disappears, and
      // at once, because the loop may bring further moves before any paint.
      CRect dirty = before;
      dirty.NormalizeRect();
      dirty.UnionRect(&dirty, &band);
      dirty.InflateRect(1, 1);
      InvalidateRect(&dirty, FALSE);
      UpdateWindow();
    }
  } else if (m_dragMode == 5) {
    // The moving side snaps to measures. The grab offset counts only when an existing block is
    // stretched.
    const int to = TimeToX(XToTime(m_selectedBlocks.empty() ? x : x + m_grabOffset, 1)) - m_scroll;
    m_dragRect = CRect(TimeToX(m_anchorTime) - m_scroll, m_anchor.y, to, m_anchor.y + StyleBlockHeight());
    CRect shown = m_dragRect;
    shown.NormalizeRect();
    DrawDragFocus(shown);
  }
}

// DrawFocusRect inverts pixels, so drawing the same frame again removes it. This works only while
// m_focusShown holds exactly what is on the screen.
void CArrangeCanvas::DrawDragFocus(const CRect& r) {
  if (!GetSafeHwnd()) return;
  CClientDC dc(this);
  CRect client;
  GetClientRect(&client);
  dc.IntersectClipRect(&client);
  if (!m_focusShown.IsRectEmpty()) dc.DrawFocusRect(&m_focusShown);
  m_focusShown = r;
  if (!m_focusShown.IsRectEmpty()) dc.DrawFocusRect(&m_focusShown);
}

void CArrangeCanvas::OnTimer(UINT_PTR id) {
  if (id != kScrollLeft && id != kScrollRight) return;
  CWnd* view = GetParent();
  // The view answers zero when it didn't scroll, for instance because there is no further to go,
  // and the timer stops.
  if (!view || !view->SendMessage(arrange::WM_CANVAS_SCROLL, id, 0)) {
    KillTimer(id);
    if (m_scrollTimer == id) m_scrollTimer = 0;
    return;
  }
  // The mouse may be resting outside the window and sending no moves, so its position is asked
  // for. DragTo then works with the scroll the view has just set.
  CPoint p;
  ::GetCursorPos(&p);
  ScreenToClient(&p);
  CRect bounds;
  GetClientRect(&bounds);
  if (m_dragMode == 5) m_focusShown.SetRectEmpty();  // the view's redraw took the old one away
  DragTo(p.x, std::clamp(static_cast<int>(p.y), 0, static_cast<int>(bounds.bottom)));
  UpdateDragStatus(p);
}

// Gives the first selected block the times of the drag rectangle. A width under two pixels or
// unchanged times return before OpenEdit, so a mere click leaves no undo step.
BOOL CArrangeCanvas::ResizeSelectedBlock() {
  CRect r = m_dragRect;
  r.NormalizeRect();
  if (r.Width() < 2 || m_selectedBlocks.empty()) return FALSE;
  CStyleBlk* b = m_selectedBlocks.front();
  const int64_t start = XToTime(r.left, 2), end = XToTime(r.right, 2);
  if (start == static_cast<int64_t>(b->GetTimeTop()) && end == static_cast<int64_t>(b->GetTimeEnd())) return FALSE;
  if (!m_editor->OpenEdit(UndoText(IDS_RESIZE, "Resize Style Block"))) return FALSE;
  m_editor->StyleMove(b, static_cast<unsigned long>(start), static_cast<unsigned long>(end));
  m_editor->CloseEdit(FALSE);
  if (GetSafeHwnd()) Invalidate(FALSE);
  return TRUE;
}

// ---------------------------------------------------------------- the pencil's style menu

CString CArrangeCanvas::GetStyleFolder() const {
  return m_styleFolder.IsEmpty() ? arrange::GetStyleFolder() : m_styleFolder;
}

void CArrangeCanvas::ShowStyleChoiceMenu() {
  if (!Attached()) return;
  CRect r = m_dragRect;
  r.NormalizeRect();
  _EDT_MEAS a{}, b{};
  m_editor->TimeToMeas(XToTime(r.left, 1), a);
  m_editor->TimeToMeas(XToTime(r.right, 1), b);
  // The new block covers whole measures and at least one: a click inside measure 5 gives 5 for
  // both ends, so the end becomes 6 and the block fills measure 5.
  const int endMeasure = std::max(b.measure, a.measure + 1);
  m_choiceStart = m_editor->MeasToTime({a.measure, 1, 0});
  m_choiceEnd = m_editor->MeasToTime({endMeasure, 1, 0});
  CMenu menu;
  if (!menu.LoadMenu(arrange::IDR_STYLE_MENU)) return;
  CMenu* popup = menu.GetSubMenu(0);
  if (!popup) {
    menu.DestroyMenu();
    return;
  }
  // The menu's own entries in this id range make way for the sections of the current style.
  for (UINT id = arrange::ID_STYLE_SECTION_FIRST; id < arrange::ID_STYLE_SECTION_FIRST + 32; ++id)
    popup->DeleteMenu(id, MF_BYCOMMAND);
  // The dialog is never shown here; it serves only to find the style file and list its sections.
  CCreateStyleDlg chooser;
  chooser.SetEditor(m_editor);
  chooser.SetStyleFolder(GetStyleFolder());
  chooser.SetChoice(m_styleChoice.tab, m_styleChoice.file);
  std::vector<CString> sections;
  chooser.ListSections(sections);
  // OnCommand accepts 32 ids from ID_STYLE_SECTION_FIRST on, so further sections are left out.
  for (size_t i = 0; i < sections.size() && i < 32; ++i)
    popup->AppendMenu(MF_STRING, arrange::ID_STYLE_SECTION_FIRST + static_cast<UINT>(i), sections[i]);
  // The chosen entry comes back through OnCommand, so CreateBlockFromSection finds the file here
  // and the range in m_choiceStart and m_choiceEnd.
  m_styleChoice.fileName = chooser.GetStyleFilePath();
  CPoint at;
  ::GetCursorPos(&at);
  popup->TrackPopupMenu(TPM_LEFTALIGN | TPM_RIGHTBUTTON, at.x, at.y, this);
  menu.DestroyMenu();
}

BOOL CArrangeCanvas::CreateBlockFromSection(int i) {
  if (!Attached() || m_choiceEnd <= m_choiceStart) return FALSE;
  arrange::CStyleFile reader;
  BOOL made = FALSE;
  CStyleBlk* blk = nullptr;
  // The file is read before the edit is opened, so an unreadable one leaves the undo list alone.
  if (reader.Read(m_styleChoice.fileName, m_editor->GetTimeBase()) &&
      m_editor->OpenEdit(UndoText(IDS_CREATE_BLOCK, "Create Style Block"))) {
    blk = arrange::NewSectionBlock(m_editor, reader, i, static_cast<DWORD>(m_choiceStart),
                                   static_cast<DWORD>(m_choiceEnd), this);
    if (blk) {
      // Once AddStyle succeeds the block belongs to the editor; until then it is this method's,
      // which deletes it below if anything failed.
      if (m_editor->AddStyle(static_cast<unsigned long>(m_choiceStart), blk, TRUE)) {
        m_selectedBlocks.push_back(blk);
        blk->m_visible = TRUE;
        made = TRUE;
      }
    }
    m_editor->CloseEdit(made ? FALSE : TRUE);
  }
  if (!made) delete blk;
  if (GetSafeHwnd()) Invalidate(FALSE);
  return made;
}

BOOL CArrangeCanvas::DragSelection(BOOL blocks, CPoint point, CStyleBlk* pressed) {
  if (!DetectDrag(this, nullptr)) return FALSE;
  COleDataSource* source = nullptr;
  if (blocks) {
    // Measured from the press snapped to measures plus the block's own place in its measure, so
    // that a drop snapped to measures keeps the block's beat.
    _EDT_MEAS m{};
    m_editor->TimeToMeas(pressed->GetTimeTop(), m);
    // Say a measure has 1920 ticks and the block starts at 2880: its measure starts at 1920 and
    // the offset is 960. A press that snaps to 3840 then gives 4800 as the reference time.
    const int64_t offset = pressed->GetTimeTop() - m_editor->MeasToTime({m.measure, 1, 0});
    source = CreateBlockDataSource(static_cast<DWORD>(std::max<int64_t>(0, XToTime(point.x, 1) + offset)), 0);
  } else {
    source = CreateChordDataSource(TRUE);
  }
  if (!source) return FALSE;
  // Set only while the drag runs, so that a drop can tell the canvas's own data from foreign data.
  m_ownDrag = TRUE;
  if (m_startDrag) m_startDrag(source);
  else source->DoDragDrop(DROPEFFECT_COPY | DROPEFFECT_MOVE | DROPEFFECT_LINK);
  m_ownDrag = FALSE;
  delete source;
  if (GetSafeHwnd()) Invalidate(FALSE);
  return TRUE;
}

// Handles the commands of the popup menus. The section ids carry their index as the distance from
// the first id of their range.
BOOL CArrangeCanvas::OnCommand(WPARAM wParam, LPARAM lParam) {
  const UINT id = LOWORD(wParam);
  if (id == arrange::ID_SELECT_STYLE) {
    RunStyleDialog(1, m_choiceStart, m_choiceEnd);
    return TRUE;
  }
  if (id >= arrange::ID_STYLE_SECTION_FIRST && id < arrange::ID_STYLE_SECTION_FIRST + 32) {
    CreateBlockFromSection(static_cast<int>(id - arrange::ID_STYLE_SECTION_FIRST));
    return TRUE;
  }
  if (id >= arrange::ID_REPLACE_SECTION_FIRST && id < arrange::ID_REPLACE_SECTION_FIRST + 32) {
    ApplySectionItem(static_cast<int>(id - arrange::ID_REPLACE_SECTION_FIRST));
    return TRUE;
  }
  switch (id) {
    case arrange::ID_REPLACE_STYLE: OpenReplaceStyleDialog(); return TRUE;
    case arrange::ID_CONTEXT_PROPERTIES: OpenProperties(); return TRUE;
    case arrange::ID_DELETE: DeleteSelection(); return TRUE;
    case arrange::ID_SELECT_ALL: SelectAll(); return TRUE;
    case arrange::ID_CUT: Cut(); return TRUE;
    case arrange::ID_COPY: Copy(); return TRUE;
    case arrange::ID_PASTE: Paste(); return TRUE;
    case arrange::ID_PLAYBACK_SETUP: OpenPlaybackSetup(); return TRUE;
    default: break;
  }
  // The tools and Expand go through the view, which keeps the bars in step and reports.
  CWnd* view = GetParent();
  if (view && ((id >= arrange::ID_TOOL_ARROW && id <= arrange::ID_TOOL_GLUE) || id == arrange::ID_CONTEXT_EXPAND)) {
    // The context menu has its own id for Expand, which is translated to the one sent to the view.
    view->SendMessage(WM_COMMAND, id == arrange::ID_CONTEXT_EXPAND ? arrange::ID_EXPAND : id, 0);
    return TRUE;
  }
  return CWnd::OnCommand(wParam, lParam);
}

// ---------------------------------------------------------------- cursor

BOOL CArrangeCanvas::OnSetCursor(CWnd*, UINT, UINT) {
  CPoint p;
  ::GetCursorPos(&p);
  ScreenToClient(&p);
  if (CChordBoxItem* item = HitTestItem(p.x, p.y)) {
    item->OnSetCursor(p.x + m_scroll, p.y, FALSE);
    return TRUE;
  }
  // Tool 0 has no cursor of its own. In the chord lane only tools 1 and 2 show theirs, as the
  // others act there as tool 0.
  const bool works = (m_tool >= 1 && m_tool <= 4) &&
                     ((p.y >= kCursorTop && p.y <= kCanvasBottom) || ((m_tool == 1 || m_tool == 2) && InChordLane(p.y)));
  HCURSOR cursor = nullptr;
  // The cursor resources follow one another in tool order, so tool 1 loads the first and tool 4
  // the one three ids later.
  if (works) cursor = AfxGetApp()->LoadCursor(arrange::IDC_CURSOR_PENCIL + static_cast<UINT>(m_tool - 1));
  ::SetCursor(cursor ? cursor : ::LoadCursor(nullptr, IDC_ARROW));
  return TRUE;
}

// ---------------------------------------------------------------- the row list

void CArrangeCanvas::OpenRowList(CRect rect, CChordBoxItem* box) {
  // There is at most one list, so an earlier one is closed before anything else is decided.
  CloseRowList();
  if (!box || !GetSafeHwnd()) return;
  auto list = std::make_unique<arrange::CNotifyCombo>();
  if (!list->Create(WS_CHILD | WS_VISIBLE | WS_BORDER | WS_VSCROLL | CBS_DROPDOWNLIST, rect, this, 1)) return;
  list->SetFont(&m_blockFont);
  int width = rect.Width();
  if (box->GetRowLength(box->GetChosenRow()) > 0 && box->GetRowCount() > 0) {
    CClientDC dc(this);
    CFont* old = dc.SelectObject(&m_blockFont);
    for (int row = 0; row < box->GetRowCount(); ++row) {
      CString entry;
      // The names of a row are joined into one entry, such as "C | F | G".
      for (int k = 0; k < box->GetRowLength(row); ++k) entry += (k ? " | " : "") + box->GetRowName(row, k);
      list->AddString(entry);
      width = std::max(width, static_cast<int>(dc.GetTextExtent(entry).cx) + 4);
    }
    dc.SelectObject(old);
  }
  // Near the right edge the list keeps the box's right end and grows to the left.
  if (width != rect.Width()) {
    // A box from 100 to 200 whose longest entry needs 160 pixels gets a list from 40 to 200.
    rect.left = rect.right - width;
    list->MoveWindow(&rect);
  }
  // Stored before the list gets the focus and drops down, so that messages caused by this find the
  // members set.
  m_rowList = std::move(list);
  m_rowListBox = box;
  ::SetCursor(::LoadCursor(nullptr, IDC_ARROW));
  m_rowList->SetCurSel(box->GetChosenRow());
  m_rowList->SetFocus();
  m_rowList->ShowDropDown(TRUE);
  Invalidate(FALSE);
}

void CArrangeCanvas::CloseRowList() {
  if (m_rowList && m_rowList->GetSafeHwnd()) {
    // A list still dropped down is told it has lost the focus, which closes it before its window
    // is destroyed.
    if (m_rowList->GetDroppedState()) m_rowList->SendMessage(WM_KILLFOCUS, 0, 0);
    m_rowList->DestroyWindow();
  }
  m_rowList.reset();
  // Without list and box OnRowListClosed ignores a notice that arrives late.
  m_rowListBox = nullptr;
}

LRESULT CArrangeCanvas::OnRowListClosed(WPARAM wParam, LPARAM) {
  // A list already gone (closed by a click elsewhere) has nothing to report.
  if (wParam != arrange::WM_LIST_CLOSED || !m_rowList || !m_rowListBox) return 0;
  SetRedraw(FALSE);
  // Held in a local, because CloseRowList clears the member. Drawing is off from the line above
  // until the list is gone, and the Invalidate at the end makes up for it.
  CChordBoxItem* box = m_rowListBox;
  const int chosen = m_rowList->GetCurSel();
  // GetCurSel gives a negative value when no row is chosen, which leaves the box as it was.
  if (chosen >= 0 && chosen != box->GetChosenRow()) {
    const short old = box->GetChosenRow();
    box->SetChosenRow(static_cast<short>(chosen));
    // A selected box's chords are in the song: the new row's take their place.
    if (box->IsSelected() && !ApplyChordBox(box, FALSE)) {
      // The song couldn't take the new row, so the box goes back to the old one and stays
      // selected, in step with the chords still there.
      box->SetSelected(1);
      box->SetChosenRow(old);
    }
  }
  CloseRowList();
  SetRedraw(TRUE);
  Invalidate(FALSE);
  // The list had the focus and is gone now, so the keyboard goes back to the view.
  if (CWnd* view = GetParent()) view->SetFocus();
  return 0;
}
