/*
 * Drives the staff window's upper view: it builds the corner, staff and header panes, turns
 * command ids, wheel turns and notifications into calls on them, and keeps its zooms in the
 * profile. The staff pane owns the state the rest follows, namely its origin, zooms, rows and
 * cursor; the header copies the vertical origin, and the parent page shows the current track and
 * block. Commands enter through RunCommand, which hands cursor steps, note input and transport
 * moves to their own methods. Changes in the song come back through OnUpdate. The panes must exist
 * before settings are loaded, and the zooms must be set before the first staff is placed.
 */
#include "plugins/staff/plugin/StaffView.h"

#include <algorithm>

#include "framework/doc/ViewHints.h"
#include "framework/ui/ChildHostWnd.h"
#include "framework/view/ScrlPlugPropPage.h"
#include "interfaces/MPGuids.h"
#include "interfaces/NotePalette.h"
#include "platform/afx/ui/App.h"
#include "platform/afx/ui/Caret.h"
#include "plugins/staff/print/StaffPrintPreview.h"
#include "plugins/staff/plugin/StaffDoc.h"
#include "plugins/staff/plugin/StaffIds.h"
#include "plugins/staff/plugin/StaffMessages.h"
#include "plugins/staff/plugin/StaffPane.h"
#include "plugins/staff/plugin/StaffPropPage.h"
#include "plugins/staff/plugin/StaveHeaderWnd.h"

namespace zep::staff {

namespace {
constexpr UINT_PTR kMeasurePlayTimer = 4;
// Milliseconds between two looks at the song position while a measure plays; OnTimer can therefore
// notice the measure's end only this finely.
constexpr UINT kMeasurePlayPeriod = 50;
// A larger number shows more music: zooming in lowers the value towards 1, zooming out raises it
// to these limits.
constexpr int kMaxZoomX = 32, kMaxZoomY = 4;
}  // namespace

IMPLEMENT_DYNCREATE(CPianoView, CScrlPlugView)

BEGIN_MESSAGE_MAP(CPianoView, CScrlPlugView)
  ON_WM_DESTROY()
  ON_WM_SIZE()
  ON_WM_TIMER()
  ON_WM_MOUSEWHEEL()
  ON_MESSAGE(WM_VIEW_PLAYPOSITION, &CPianoView::OnSongPosition)
END_MESSAGE_MAP()

CMPStaffPropPage* CPianoView::Page() const { return dynamic_cast<CMPStaffPropPage*>(GetParentFrame()); }
// The unchecked cast holds because CreatePanes stores a CStaveHeaderWnd in m_pLeftPane; before
// that the result is null.
CStaveHeaderWnd* CPianoView::GetHeaderPane() const { return static_cast<CStaveHeaderWnd*>(m_pLeftPane); }

// The vertical unit is one line height of the current zoom, at least 1 so that it can serve as a
// divisor; without a pane it falls back to 10.
CSize CPianoView::GetScrollUnit() {
  CCaretRollWnd* pane = GetStaffPane();
  return CSize(20, pane ? std::max(1, pane->GetLineHeight()) : 10);
}

// The staff pane comes before the header because the header is constructed on it and reads rows
// and origin from it. A failed window ends the set-up at once with FALSE.
BOOL CPianoView::CreatePanes() {
  auto* corner = new CChildHostWnd;
  m_pCornerWnd = corner;
  if (!corner->Create(this, CRect(0, 0, 127, 0), 1, WS_CHILD | WS_VISIBLE)) return FALSE;
  auto* doc = dynamic_cast<CStaffDoc*>(GetDocument());
  CCaretRollWnd* pane = CreateStaffPane(doc);
  m_pMainPane = pane;
  if (!pane || !pane->CreatePane(this, 0, 0, 100, 100, kStaffPaneStyle)) return FALSE;
  auto* header = new CStaveHeaderWnd(pane);
  m_pLeftPane = header;
  if (!header->CreatePane(this, 0, 0, 127, 100, WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_VSCROLL)) return FALSE;
  header->m_view = this;
  header->SetOwner(this);
  // Level 2 is also the default of LoadSettings and ZoomY. It gives the header ten pixels per
  // space, so CreateTextFont then sets its origin to 16 * 10 = 160, until the pane's own origin
  // replaces it.
  header->SetZoom(2);
  header->CreateTextFont();
  pane->BuildTrackList();
  return CScrlPlugView::CreatePanes();
}

// Settings go first, since the opening origin is worked out from the staff size they select. The
// track box is filled only when both pane and page exist, and the header is aligned last, after
// the origin is final.
void CPianoView::OnInitialUpdate() {
  LoadSettings(GetSettingsSection());
  CView::OnInitialUpdate();
  if (auto* doc = dynamic_cast<CPlugDoc*>(GetDocument())) doc->NotifyViews(0);
  CMPStaffPropPage* page = Page();
  CCaretRollWnd* pane = GetStaffPane();
  if (pane && page) {
    pane->SetLink(page->m_link);
    RefillTrackBox();
    page->SetDisplayQuantizeSel(pane->GetDisplayQuantize());
  }
  int now = 0;
  if (auto* doc = dynamic_cast<CPlugSysDoc*>(GetDocument()); !doc || !doc->GetCurrentTime(&now)) now = 0;
  PlaceFirstStaff();
  SyncHeader();
}

// Sorts a notification by who needs it; a hint without a CMPmsg is dropped. An open preview sees
// the message first, whatever becomes of it afterwards. Palette changes then go to the page alone,
// staff messages to the staff pane alone, and the rest to the base class, after which the header
// is repainted.
void CPianoView::OnUpdate(CView* sender, LPARAM hint, CObject* hintObject) {
  auto* message = dynamic_cast<CMPmsg*>(hintObject);
  if (!message) return;
  if (m_pPreview) m_pPreview->OnHint(hintObject);
  const tagMPNOTIFY& r = message->m_record;
  if (r.kind == MPNOTIFY_NOTEPALETTE) {
    if (CMPStaffPropPage* page = Page()) page->ApplyPaletteNotification(r);
    return;
  }
  // Measure play ends with the transport: a stop by the user leaves no timer behind to stop
  // and relocate the next playback.
  if (r.kind == MPNOTIFY_TRANSPORT && !(r.value & 1) && m_measureTimer) {
    KillTimer(m_measureTimer);
    m_measureTimer = 0;
  }
  if (dynamic_cast<CStaffMPmsg2*>(message)) {
    if (CCaretRollWnd* pane = GetStaffPane()) pane->PaneOnNotify(&r);
    return;
  }
  CScrlPlugView::OnUpdate(sender, hint, hintObject);
  if (m_pLeftPane) m_pLeftPane->Invalidate(FALSE);
}

// Losing activation hides the cursor without touching the page's m_cursorMode, which is how the
// view knows on its return whether to show it again.
void CPianoView::OnActivateView(BOOL activate, CView* activeView, CView* deactiveView) {
  CCaretRollWnd* pane = GetStaffPane();
  if (pane) {
    if (!activate) pane->ShowCursor(FALSE);
    else if (CMPStaffPropPage* page = Page(); page && page->m_cursorMode) pane->ShowCursor(TRUE);
  }
  CScrlPlugView::OnActivateView(activate, activeView, deactiveView);
}

// Without a pane the zooms read as 8 and 2, the same defaults LoadSettings uses, so SaveSettings
// still writes usable values.
int CPianoView::ZoomX() const { return GetStaffPane() ? GetStaffPane()->m_zoom : 8; }
int CPianoView::ZoomY() const { return GetStaffPane() ? GetStaffPane()->m_zoomY : 2; }

// Does nothing when the parent frame is of another type or has no splitter yet, so the zoom
// setters can call it at any stage of the set-up.
void CPianoView::EnableZoomButton(UINT id, BOOL enable) {
  if (auto* frame = dynamic_cast<CScrlPlugPropPage*>(GetParentFrame()); frame && frame->m_pSplitter)
    frame->m_pSplitter->EnableButton(id, enable);
}

// Takes values outside 1 to 32 and limits them, so callers need not check. The buttons are set
// from the limited value: at 32 zooming out is disabled, at 1 zooming in.
void CPianoView::SetZoomX(int zoom) {
  CCaretRollWnd* pane = GetStaffPane();
  if (!pane) return;
  zoom = std::clamp(zoom, 1, kMaxZoomX);
  pane->SetZoom(static_cast<WORD>(zoom));
  EnableZoomButton(IDC_ZOOM_H_OUT, zoom < kMaxZoomX);
  EnableZoomButton(IDC_ZOOM_H_IN, zoom > 1);
  // The conductor track above and the lanes below ask the staff pane for their times: they
  // need only its origin, which the zoom moved, to stay under the measures.
  m_condTrackPane.SendSectionZoom(pane->m_originX);
  if (CCtrlChngView* section = GetSectionView()) section->SendSectionZoom(pane->m_originX);
  pane->Relayout();
}

// Keeps the same line at the top of the pane across a change of staff size. With an origin of 160
// and lines of 10 pixels the top line is 16; if lines become 8 pixels high, the new origin is 128.
void CPianoView::SetZoomY(int level) {
  CCaretRollWnd* pane = GetStaffPane();
  if (!pane) return;
  level = std::clamp(level, 1, kMaxZoomY);
  // Both values must be read before SetVerticalZoom changes the line height. The division drops a
  // partly scrolled line, so the new origin falls on a whole one.
  const int oldLine = std::max(1, pane->GetLineHeight()), topLine = pane->m_originY / oldLine;
  pane->SetVerticalZoom(level);
  EnableZoomButton(IDC_ZOOM_V_IN, level > 1);
  EnableZoomButton(IDC_ZOOM_V_OUT, level < kMaxZoomY);
  pane->SetScrollOrigin(pane->m_originX, topLine * std::max(1, pane->GetLineHeight()));
  if (CStaveHeaderWnd* header = GetHeaderPane()) header->SetZoom(level);
  SyncHeader();
  pane->Relayout();
}

void CPianoView::ZoomHorizontal(BOOL in) { SetZoomX(in ? ZoomInStep(ZoomX()) : ZoomOutStep(ZoomX())); }

void CPianoView::ZoomVertical(BOOL in) {
  const int level = ZoomY();
  // At either end of the range nothing is laid out again, as SetZoomY would do even for an
  // unchanged level.
  if (in ? level <= 1 : level >= kMaxZoomY) return;
  SetZoomY(in ? level - 1 : level + 1);
}

// The header follows the staff pane vertically only; its horizontal origin stays 0. Call this
// after a change of the pane's vertical origin, or the names and clefs stand beside the wrong
// staves.
void CPianoView::SyncHeader() {
  CCaretRollWnd* pane = GetStaffPane();
  if (!pane || !m_pLeftPane) return;
  m_pLeftPane->SetScrollOrigin(0, pane->m_originY);
  m_pLeftPane->Invalidate(FALSE);
}

// Makes a row current in the pane first and stops if the pane refuses, so page and header do not
// show a track the pane has not taken.
void CPianoView::SelectTrackEntry(int index) {
  CCaretRollWnd* pane = GetStaffPane();
  if (!pane || !pane->SetCurrentRow(index, FALSE)) return;
  if (CMPStaffPropPage* page = Page()) {
    page->SetTrackSel(index);
    // The block list must be refilled for the new track before its selected handle is read, or the
    // pane would get a block of the previous track.
    RefreshBlockCombo();
    pane->SetChosenBlock(page->GetBlockSelHandle());
  }
  if (m_pLeftPane) {
    m_pLeftPane->Invalidate(TRUE);
    m_pLeftPane->UpdateWindow();
  }
}

// Items are added in row order, so an item's index equals its row number; SetTrackSel here and
// SelectTrackEntry both rely on that. The item data carries the row's track handle.
void CPianoView::RefillTrackBox() {
  CCaretRollWnd* pane = GetStaffPane();
  CMPStaffPropPage* page = Page();
  if (!pane || !page) return;
  page->ResetTrackBox();
  for (int r = 0; r < pane->GetRowCount(); ++r)
    page->AddTrackItem(pane->GetRowName(r), reinterpret_cast<DWORD_PTR>(pane->GetRowTrack(r)));
  page->SetTrackSel(pane->GetCurrentRow());
  RefreshBlockCombo();
  pane->SetChosenBlock(page->GetBlockSelHandle());
  pane->InvalidatePane();
  if (m_pLeftPane) m_pLeftPane->Invalidate(TRUE);
}

BOOL CPianoView::ScrollToTime(int time) { return CScrlPlugView::ScrollToTime(time); }

// Scrolls by whole lines, rounded up, until the cursor's row is in view, and not at all if it
// already is. With lines of 10 pixels, a row 13 pixels above the top gives (13 + 9) / 10 = 2
// lines, so dy is -20.
void CPianoView::ShowCursorLine() {
  CCaretRollWnd* pane = GetStaffPane();
  if (!pane || !pane->GetSafeHwnd()) return;
  CPoint p;
  pane->GetCursorPoint(&p);
  CRect client;
  pane->GetClientRect(&client);
  const int line = std::max(1, pane->GetLineHeight());
  int dy = 0;
  if (p.y < 0) dy = -((-p.y + line - 1) / line) * line;
  else if (p.y + pane->GetRowHeight() > client.Height()) dy = ((p.y + pane->GetRowHeight() - client.Height() + line - 1) / line) * line;
  if (!dy) return;
  pane->ScrollBy(0, dy);
  SyncHeader();
}

// Gives a positive number in every case: 480 stands in when there is no document, the query fails
// or the value is zero or less. InsertNote computes note lengths from it.
int CPianoView::TicksPerQuarter() {
  int q = 0;
  auto* doc = dynamic_cast<CPlugSysDoc*>(GetDocument());
  if (!doc || !doc->GetTimeValue(2, &q) || q <= 0) q = 480;
  return q;
}

BOOL CPianoView::HasStaffData() { return GetStaffPane() && GetStaffPane()->GetRowCount() > 0; }

// Works on a copy of the cursor and stores it only once the step is known to be possible. FALSE
// means that the caret is hidden, the id is not a cursor command or the cursor is already at the
// end; the pane's cursor is then unchanged.
BOOL CPianoView::MoveCursor(UINT command, CursorFollow follow) {
  CCaretRollWnd* pane = GetStaffPane();
  if (!pane || !pane->m_caretShown) return FALSE;
  const CCaretRollWnd::CursorRecord before = pane->GetCursor();
  CCaretRollWnd::CursorRecord c = before;
  StaveRange range;
  int first = 0, last = 74;
  BOOL twoStep = FALSE;
  // If the pane reports no stave range, the range stays as default-constructed and is passed to
  // the step functions that way.
  if (pane->GetStaveRange(&first, &last, &twoStep)) range = {true, first, last, twoStep != FALSE};
  // Rows are staff positions, counted downwards from the top (0) to the bottom (74).
  int position = c.row;
  bool vertical = true, forward = true;
  switch (command) {
    case ID_CURSOR_UP: position = CursorUp(position, range); break;
    case ID_CURSOR_DOWN: position = CursorDown(position, range); break;
    case ID_CURSOR_OCTAVE_UP:
      if (position == 0) return FALSE;
      // A jump past the end stops on it: from row 5 upwards the result is max(0, -7) = 0, and from
      // row 70 downwards it is 74.
      position = std::max(0, position - 12);
      break;
    case ID_CURSOR_OCTAVE_DOWN:
      if (position == 74) return FALSE;
      position = std::min(74, position + 12);
      break;
    case ID_CURSOR_LEFT: {
      vertical = forward = false;
      if (c.time <= 0) return FALSE;
      // The grid is asked at the cursor's own time, and a step is at least one tick, so a grid of
      // 0 still moves.
      const int step = std::max(1, pane->GetGridTicks(c.time));
      // The step is held at both 0 and the pane's start time before it is snapped. With a grid of
      // 120, time 480 goes to 360.
      c.time = pane->SnapToGrid(std::max({0, pane->m_startTime, c.time - step}));
      break;
    }
    case ID_CURSOR_RIGHT: {
      vertical = false;
      const int step = std::max(1, pane->GetGridTicks(c.time));
      c.time = pane->SnapToGrid(c.time + step);
      break;
    }
    default: return FALSE;
  }
  if (vertical) {
    if (position == c.row) return FALSE;
    c.row = position;
  }
  // A step left or right lands on the first note (else mark) at the row that it passes.
  if (follow == kSelectAtCursor && !vertical) c.time = pane->SelectAtCursorInRange(c.time, c.row, forward, FALSE);
  pane->SetCursor(c);
  if (follow == kSelectAtCursor && vertical) pane->SelectAtCursorTime(c.row);
  // Moving the selection and stretching the range are given the place the cursor left, so they run
  // once the new place is stored.
  if (follow == kMoveSelection) pane->MoveSelectionWithCursor(before.time, before.row);
  if (follow == kExtendRange) pane->ExtendRangeToCursor(before.time, before.row);
  if (vertical) ShowCursorLine();
  else ScrollToTime(c.time);
  // The caret is made last, when both the cursor and the scroll position are final.
  pane->CreateCursorCaret();
  return TRUE;
}

// Inserts with the palette's current note value and, for two of the commands, carries the cursor
// on by that length. Input needs a visible caret; if it is hidden, the user is asked to select a
// track only when no row is current.
void CPianoView::InsertNote(UINT command) {
  CCaretRollWnd* pane = GetStaffPane();
  CMPStaffPropPage* page = Page();
  if (!pane || !page) return;
  if (!pane->m_caretShown) {
    if (pane->GetCurrentRow() < 0) page->StaffMessage(IDS_SELECT_TRACK);
    return;
  }
  const int palettePage = page->GetPalettePage();
  // The drum page's setting is used as it stands, while the other palette pages pass theirs
  // through AdvanceSetting first.
  const StaffInputSetting setting =
      palettePage == 8 ? page->GetPaletteDrumInputSetting()
                       : AdvanceSetting(page->GetPaletteInputSetting(), palettePage, page->GetPaletteNoteSetting());
  const int length = InputLength(setting, TicksPerQuarter());
  // Insert Same Note and the two Append commands are the pane's own.
  const bool paneCommand = command == ID_INSERT_SAME || command == ID_INSERT_SAME_MOVE ||
                           command == ID_APPEND_FORWARD || command == ID_APPEND_NEXT;
  const BOOL inserted = paneCommand ? pane->RunEditCommand(command)
                                    : pane->InsertNoteAtCursor(length, command == ID_INSERT_NOTE_HERE);
  // A note that could not be inserted must not move the cursor, so the user can try again at the
  // same place.
  if ((command == ID_INSERT_NOTE || command == ID_INSERT_NOTE_HERE) && !inserted) return;
  // The other commands end here, without the advance below. For the two that go on, a length of
  // 480 carries the cursor from 960 to 1440.
  if (command != ID_INSERT_NOTE && command != ID_INSERT_SAME) return;
  CCaretRollWnd::CursorRecord c = pane->GetCursor();
  c.time += length;
  // The old selection goes first, so that only a note found at the landing place is selected
  // afterwards.
  pane->ClearNoteSelection();
  // A note that starts where the cursor lands is taken.
  pane->SelectAtCursorInRange(c.time, c.row, TRUE, TRUE);
  pane->SetCursor(c);
  ScrollToTime(c.time);
  pane->CreateCursorCaret();
}

// Moves the song position by one grid step, or by one tick when the grid is off, and does not step
// over a bar line from inside a measure.
void CPianoView::MoveSongPosition(UINT command) {
  CCaretRollWnd* pane = GetStaffPane();
  auto* doc = dynamic_cast<CPlugSysDoc*>(GetDocument());
  int p = 0;
  if (!pane || !doc || !doc->GetCurrentTime(&p)) return;
  int measure = 0, beat = 0;
  UINT tick = 0;
  if (!doc->TicksToPosition(p, &measure, &beat, &tick, MPTIME_TICKS, 0)) return;
  // Beats count from 1 and ticks from 0, so this is the first tick of a measure. From there a step
  // may enter the neighbouring measure freely.
  const bool atMeasure = beat == 1 && tick == 0;
  // The top bit of m_grid switches the grid off; the result is then not snapped either.
  const bool gridOff = (pane->m_grid & 0x8000) != 0;
  const int g = std::max(1, pane->GetGridTicks(p));
  int result = p;
  if (command == ID_FORWARD) result = gridOff ? p + 1 : p + g;
  else if (!gridOff) result = std::max(0, p - g);
  else if (p > 0) result = p - 1;
  if (!gridOff) result = pane->SnapToGrid(result);
  int m2 = 0, b2 = 0;
  UINT t2 = 0;
  // A step from mid-measure into another measure stops at the bar line between them. With measures
  // of 1920 ticks and a grid of 480, forward from 1900 stops at 1920, and rewind from 1950 stops
  // at 1920 too, the start of the measure it was in.
  if (!atMeasure && doc->TicksToPosition(result, &m2, &b2, &t2, MPTIME_TICKS, 0) && m2 != measure) {
    int64_t bar = 0;
    if (doc->PositionToTicks(command == ID_FORWARD ? measure + 1 : measure, 1, 0, &bar, MPTIME_TICKS, 0)) result = static_cast<int>(bar);
  }
  doc->SetCurrentTime(result);
}

// Plays the whole measure around the cursor, then returns to where the cursor was. In measures of
// 1920 ticks a cursor at 2400 plays from 1920 until the position passes 3840, and OnTimer then
// goes back to 2400. Nothing happens if the song is already playing.
void CPianoView::MeasurePlay() {
  auto* doc = dynamic_cast<CPlugSysDoc*>(GetDocument());
  CCaretRollWnd* pane = GetStaffPane();
  DWORD flags = 0;
  if (!doc || !pane || !doc->GetSongValueDD7(&flags) || (flags & 1)) return;
  int now = 0;
  doc->GetCurrentTime(&now);
  m_measureReturn = now;
  // A visible cursor chooses the measure; otherwise the song position does.
  const int start = pane->m_caretShown ? pane->m_cursorTime : now;
  int measure = 0, beat = 0;
  UINT tick = 0;
  int64_t first = 0, next = 0;
  // All conversions are made before the song position is moved, so a failure leaves it where it
  // was.
  if (!doc->TicksToPosition(start, &measure, &beat, &tick, MPTIME_TICKS, 0) ||
      !doc->PositionToTicks(measure, 1, 0, &first, MPTIME_TICKS, 0) || !doc->PositionToTicks(measure + 1, 1, 0, &next, MPTIME_TICKS, 0))
    return;
  m_measureStart = start;
  doc->SetCurrentTime(static_cast<int>(first));
  m_measureEnd = next;
  // The other flag bits are kept, and the timer starts only if the song accepted the play flag;
  // otherwise nothing would be there to stop.
  if (doc->SetSongValueDD7(flags | 1)) m_measureTimer = SetTimer(kMeasurePlayTimer, kMeasurePlayPeriod, nullptr);
}

void CPianoView::OnTimer(UINT_PTR id) {
  if (id == kMeasurePlayTimer && m_measureTimer) {
    auto* doc = dynamic_cast<CPlugSysDoc*>(GetDocument());
    int now = 0;
    // The position must lie past the end, not on it, so the measure sounds to its full length. A
    // failed query simply waits for the next tick.
    if (doc && doc->GetCurrentTime(&now) && static_cast<int64_t>(now) > m_measureEnd) {
      // The timer is cleared before the song is stopped, so the stop's own transport notification
      // finds none left in OnUpdate.
      KillTimer(m_measureTimer);
      m_measureTimer = 0;
      DWORD flags = 0;
      if (doc->GetSongValueDD7(&flags)) doc->SetSongValueDD7(flags & ~1u);
      // The position is set back after the stop, so playback cannot carry it on; the staff cursor
      // then goes to the same time.
      doc->SetCurrentTime(m_measureStart);
      if (CCaretRollWnd* pane = GetStaffPane()) {
        CCaretRollWnd::CursorRecord c = pane->GetCursor();
        c.time = m_measureStart;
        pane->SetCursor(c);
        if (c.shown) pane->CreateCursorCaret();
      }
    }
  }
  CScrlPlugView::OnTimer(id);
}

void CPianoView::SetCursorMode(BOOL on) {
  if (CCaretRollWnd* pane = GetStaffPane()) {
    pane->ShowCursor(on);
    pane->InvalidatePane();
  }
}

// The pane's flag and the view's own scroll-off state are changed together, so that they agree.
BOOL CPianoView::ToggleScrollOff() {
  CCaretRollWnd* pane = GetStaffPane();
  if (!pane) return FALSE;
  pane->m_scrollOff = !pane->m_scrollOff;
  return SetScrollOff(static_cast<BYTE>(pane->m_scrollOff ? 1 : 0));
}

// TRUE means that the id belongs to the view, even if the command had no effect because the
// document, pane or page was absent or a step was refused.
BOOL CPianoView::RunCommand(UINT id) {
  auto* doc = dynamic_cast<CPlugSysDoc*>(GetDocument());
  CCaretRollWnd* pane = GetStaffPane();
  CMPStaffPropPage* page = Page();
  switch (id) {
    case ID_PLAY_START:
      if (doc) doc->SetSongValueDD7(1);
      return TRUE;
    case ID_PLAY_STOP:
      if (doc) doc->SetSongValueDD7(0);
      return TRUE;
    case ID_LOCATION_TOP:
      if (doc) doc->SetCurrentTime(0);
      return TRUE;
    case ID_CURSOR_UP:
    case ID_CURSOR_DOWN:
    case ID_CURSOR_LEFT:
    case ID_CURSOR_RIGHT:
      // Selected notes are released before the step, so a plain arrow key leaves only what lies at
      // the new place selected.
      if (pane && pane->m_caretShown) pane->ClearNoteSelection();
      MoveCursor(id, kSelectAtCursor);
      return TRUE;
    case ID_CURSOR_OCTAVE_UP:
    case ID_CURSOR_OCTAVE_DOWN: MoveCursor(id, kCursorAlone); return TRUE;
    // The selection goes with the cursor.
    case ID_CURSOR_EDIT_UP:
    case ID_CURSOR_EDIT_DOWN:
    case ID_CURSOR_EDIT_LEFT:
    // The subtraction turns the id into the matching plain cursor id. It needs the edit ids to lie
    // at the same distances from one another as the cursor ids, as do the selection ids below.
    case ID_CURSOR_EDIT_RIGHT: MoveCursor(id - (ID_CURSOR_EDIT_UP - ID_CURSOR_UP), kMoveSelection); return TRUE;
    // The range band stretches to the cursor.
    case ID_SELECTION_UP:
    case ID_SELECTION_DOWN:
    case ID_SELECTION_LEFT:
    case ID_SELECTION_RIGHT: MoveCursor(id - (ID_SELECTION_UP - ID_CURSOR_UP), kExtendRange); return TRUE;
    case ID_APPEND_SELECTED:
      // The selected notes are connected; the caret takes no part.
      if (pane) pane->RunEditCommand(id);
      return TRUE;
    case ID_APPEND_FORWARD:
    case ID_APPEND_NEXT:
    case ID_INSERT_NOTE:
    case ID_INSERT_NOTE_HERE:
    case ID_INSERT_SAME:
    case ID_INSERT_SAME_MOVE: InsertNote(id); return TRUE;
    case ID_TRACK_UP:
    case ID_TRACK_DOWN:
      if (page) page->StepTrack(id == ID_TRACK_UP);
      return TRUE;
    case ID_STAVE_UP:
    case ID_STAVE_DOWN:
      if (pane) pane->SelectStave(id == ID_STAVE_UP);
      return TRUE;
    case ID_BLOCK_UP:
    case ID_BLOCK_DOWN:
      if (page) page->StepBlock(id == ID_BLOCK_UP);
      return TRUE;
    case ID_MEASURE_PLAY: MeasurePlay(); return TRUE;
    case ID_FORWARD:
    case ID_REWIND: MoveSongPosition(id); return TRUE;
    case ID_LOCATE_CURSOR:
      if (doc && pane) doc->SetCurrentTime(pane->m_cursorTime);
      return TRUE;
    case ID_MARKER_PREVIOUS:
    case ID_MARKER_NEXT: m_condTrackPane.MoveToMarker(id == ID_MARKER_NEXT); return TRUE;
    default: return FALSE;
  }
}

void CPianoView::ShowCondTrackItem(int index) { OnCondTrackItem(m_condTrackCommands + static_cast<UINT>(index)); }

// Reads what SaveSettings wrote, with defaults for absent entries. Panes must exist, since both
// zoom setters do nothing without one.
void CPianoView::LoadSettings(LPCTSTR section) {
  CWinApp* app = AfxGetApp();
  if (!app) return;
  // Only the low byte of a stored zoom is used and SetZoomX limits it: 300 becomes 44 and then 32,
  // and 256 becomes 0 and then 1.
  const int zoomX = static_cast<BYTE>(app->GetProfileInt(section, "Zoom X", 8));
  const int zoomY = static_cast<BYTE>(app->GetProfileInt(section, "Zoom Y", 2));
  if (CCaretRollWnd* pane = GetStaffPane()) pane->m_scrollOff = app->GetProfileInt(section, "Scroll Off", 0) >= 1;
  SetZoomX(zoomX);
  SetZoomY(zoomY);
  LoadCondTrackRows(app, section, 21);
  if (CMPStaffPropPage* page = Page()) page->LoadSettings(section);
}

void CPianoView::SaveSettings(LPCTSTR section) {
  CWinApp* app = AfxGetApp();
  if (!app) return;
  app->WriteProfileInt(section, "Zoom X", ZoomX());
  app->WriteProfileInt(section, "Zoom Y", ZoomY());
  app->WriteProfileInt(section, "Scroll Off", GetStaffPane() && GetStaffPane()->m_scrollOff ? 1 : 0);
  SaveCondTrackRows(app, section);
  if (CMPStaffPropPage* page = Page()) page->SaveSettings(section);
}

// Settings are saved before the base class handles the destruction, while the panes and the page
// they are read from can still be asked.
void CPianoView::OnDestroy() {
  if (m_measureTimer) KillTimer(m_measureTimer);
  m_measureTimer = 0;
  ForgetPreview();
  SaveSettings(GetSettingsSection());
  CScrlPlugView::OnDestroy();
}

void CPianoView::OnSize(UINT type, int cx, int cy) {
  // The base class goes first, so that the panes have their new sizes when the opening place is
  // worked out from them.
  CScrlPlugView::OnSize(type, cx, cy);
  CCaretRollWnd* pane = GetStaffPane();
  if (!pane || !pane->GetSafeHwnd()) return;
  // Until the staff is scrolled, the window's first place follows the pane's size.
  if (m_openingOriginY >= 0 && pane->m_originY == m_openingOriginY) {
    PlaceFirstStaff();
    SyncHeader();
  }
  pane->Relayout();
}

void CPianoView::PlaceFirstStaff() {
  CCaretRollWnd* pane = GetStaffPane();
  if (!pane || !pane->GetSafeHwnd()) return;
  CRect client;
  pane->GetClientRect(&client);
  pane->SetScrollOrigin(pane->m_originX, pane->OpeningOriginY(client.Height()));
  // The origin is read back from the pane, so OnSize later compares with what the pane really
  // holds.
  m_openingOriginY = pane->m_originY;
  // The bar counts line spaces.
  if (CScrlBar* bar = GetBar(SB_VERT)) {
    bar->SetRange(0, pane->GetVScrollRange());
    // Pixels become lines here: an origin of 160 with lines of 10 pixels puts the bar at 16.
    bar->SetPos(pane->m_originY / std::max(1, pane->GetLineHeight()), TRUE);
  }
}

// Turning down counts as zooming in for both zooms. One event moves one step, however large delta
// is, and the event is reported as handled even if a limit stopped it.
BOOL CPianoView::OnMouseWheel(UINT flags, short delta, CPoint point) {
  if (!GetBar(SB_VERT) || delta == 0) return CScrlPlugView::OnMouseWheel(flags, delta, point);
  const BOOL down = delta < 0;
  const bool shift = (::GetKeyState(VK_SHIFT) & 0x8000) != 0, ctrl = (::GetKeyState(VK_CONTROL) & 0x8000) != 0;
  // Both keys together must be tested first, or the branch for Ctrl alone would take the event.
  if (ctrl && shift) {
    if (CMPStaffPropPage* page = Page()) page->ResizeMainRow(down);
  } else if (ctrl) {
    ZoomHorizontal(down);
  } else if (shift) {
    ZoomVertical(down);
  } else {
    OnScrlBarVScroll(down ? SB_LINEDOWN : SB_LINEUP, 0);
    SyncHeader();
    // The staves moved under a pointer that stayed: the pane takes what is under it now.
    if (CCaretRollWnd* pane = GetStaffPane(); pane && pane->GetSafeHwnd()) {
      CPoint at;
      ::GetCursorPos(&at);
      pane->ScreenToClient(&at);
      // The message wants client coordinates, hence the conversion above; it stands in for the
      // mouse move that scrolling does not produce.
      pane->SendMessage(WM_MOUSEMOVE, flags, MAKELPARAM(at.x, at.y));
    }
  }
  return TRUE;
}

// The header shows the key and meter in force at the staff pane's left edge, so it is repainted at
// once when following playback has moved the horizontal origin, and left alone otherwise.
LRESULT CPianoView::OnSongPosition(WPARAM wParam, LPARAM position) {
  const int before = GetStaffPane() ? GetStaffPane()->m_originX : 0;
  const LRESULT result = CScrlPlugView::OnPlayPosition(wParam, position);
  if (GetStaffPane() && GetStaffPane()->m_originX != before && m_pLeftPane) {
    m_pLeftPane->Invalidate(FALSE);
    m_pLeftPane->UpdateWindow();
  }
  return result;
}

}  // namespace zep::staff
