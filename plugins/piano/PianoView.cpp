/*
 * Turns the window's commands, wheel turns and document notifications into changes of the note
 * pane and of the song. Commands arrive at RunCommand, which hands them to the zoom, cursor,
 * insert, join, locate and measure-play methods. Zoom and pitch scrolling change the note pane
 * first and then bring the panes beside it, the row scroll bar and the zoom buttons in line with
 * it. The step cursor is held by the note pane as a time and a pitch, and the editing commands
 * work from that position inside document edit brackets. Measure play spans several messages: its
 * timer, end and return position are kept in members until a notification or the timer finishes
 * it.
 */
#include "plugins/piano/PianoView.h"

#include <algorithm>

#include "framework/doc/ViewHints.h"
#include "framework/view/ScrlPlugPropPage.h"
#include "interfaces/MPGuids.h"
#include "framework/view/EditCmd.h"
#include "platform/afx/ui/App.h"
#include "plugins/piano/NotePropertyPage.h"
#include "plugins/piano/PianoIds.h"
#include "plugins/piano/PianoPropPage.h"

using namespace zep::piano;

// A value between two rungs is stepped by the size of its band and stays off the ladder: 5 goes to
// 7. Near the top the result is cut, so 500 gives 512, and zero or less counts as 1 and gives 2.
int ZoomTimeOut(int b) {
  if (b >= 512) return 512;
  // The step is the distance to the next rung above: 3 + 1 = 4, 10 + 2 = 12, 28 + 4 = 32, 32 + 16
  // = 48.
  const int step = b <= 3 ? 1 : b <= 11 ? 2 : b <= 31 ? 4 : 16;
  return std::min(512, std::max(1, b) + step);
}

// The inverse of ZoomTimeOut on the ladder's rungs; input above 512 is first cut to 512 and so
// gives 496.
int ZoomTimeIn(int b) {
  if (b <= 1) return 1;
  // The band limits lie one higher than in ZoomTimeOut because a rung on a boundary steps down by
  // the lower band's size: 4 goes to 3, 12 to 10, 32 to 28, while 48 goes back to 32. With equal
  // limits, zooming out and in again would not return to the same rung.
  const int step = b <= 4 ? 1 : b <= 12 ? 2 : b <= 32 ? 4 : 16;
  return std::max(1, std::min(512, b) - step);
}

IMPLEMENT_DYNCREATE(CPianoView, CScrlPlugView)
IMPLEMENT_DYNCREATE(CEmptySectionView, CView)

void CEmptySectionView::OnDraw(CDC* pDC) {
  CRect r;
  GetClientRect(&r);
  pDC->FillSolidRect(&r, ::GetSysColor(COLOR_BTNFACE));
}

namespace {
constexpr UINT_PTR kMeasurePlayTimer = 40;
// In milliseconds, as SetTimer takes it.
constexpr UINT kMeasurePlayPeriod = 50;
}  // namespace

BEGIN_MESSAGE_MAP(CPianoView, CScrlPlugView)
  ON_WM_DESTROY()
  ON_WM_TIMER()
  ON_WM_MOUSEWHEEL()
END_MESSAGE_MAP()

CPianoView::~CPianoView() = default;

LPCTSTR CPianoView::GetSettingsSection() const { return kSettingsSection; }

// Vertically one unit is one note row, so it follows the row zoom; 10 stands in until the note
// pane exists, and the lower bound of 1 keeps the unit from becoming zero.
CSize CPianoView::GetScrollUnit() { return CSize(20, Notes() ? std::max(1, Notes()->GetRowHeight()) : 10); }

BOOL CPianoView::CreatePanes() {
  auto* doc = dynamic_cast<CPlugSysDoc*>(GetDocument());
  auto* notes = new CNoteRollWnd(doc);
  // Stored before the window is created, so that Notes() already answers if creation calls back
  // into the view. The keyboard comes second because it is built on the note pane.
  m_pMainPane = notes;
  if (!notes->CreatePane(this, 127, 0, 100, 100, WS_CHILD | WS_VISIBLE | WS_HSCROLL | WS_VSCROLL)) return FALSE;
  m_pLeftPane = new CKeyboardWnd(notes);
  if (!m_pLeftPane->CreatePane(this, 0, 0, 127, 100, WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS)) return FALSE;
  // A starting zoom only; LoadViewSettings replaces it during OnInitialUpdate.
  notes->SetZoom(12);
  return CScrlPlugView::CreatePanes();
}

// The panes must exist by now, since LoadViewSettings does nothing without the note pane. Settings
// come before the scroll because ScrollToPitch computes with the row height they set.
void CPianoView::OnInitialUpdate() {
  LoadViewSettings(GetSettingsSection());
  CScrlPlugView::OnInitialUpdate();
  SelectTool(0);
  ScrollToPitch(m_initialPitch);
  // The frame's cursor setting is applied by toggling it once.
  if (CFrameWnd* frame = GetParentFrame()) frame->SendMessage(WM_COMMAND, ID_CURSOR_SHOW, 0);
}

// Palette and zoom notifications end here, while a transport notification is also passed on to the
// base class after measure play has been dealt with.
void CPianoView::OnUpdate(CView* sender, LPARAM hint, CObject* hintObject) {
  if (auto* message = dynamic_cast<CMPmsg*>(hintObject)) {
    const tagMPNOTIFY& r = message->m_record;
    if (r.kind == MPNOTIFY_NOTEPALETTE) {
      if (auto* frame = dynamic_cast<CPianoPropPage*>(GetParentFrame())) frame->ApplyPaletteNotify(r);
      return;
    }
    // Bit 0 of the transport value is set while the song runs. A non-zero m_measureTimer is what
    // marks measure play as active, so other stops pass by this block.
    if (r.kind == MPNOTIFY_TRANSPORT && !(r.value & 1) && m_measureTimer) {
      // The song stopping at the measure's end ends measure play; stopped by someone else
      // before it, measure play ends without moving the position.
      auto* doc = dynamic_cast<CPlugSysDoc*>(GetDocument());
      int now = 0;
      if (doc && doc->GetCurrentTime(&now) && now >= m_measureEnd) StopMeasurePlay(doc);
      else KillMeasureTimers();
    }
    if (r.kind == MPNOTIFY_ZOOM) {
      // ZoomTime takes TRUE for out but ZoomRows takes TRUE for in, so the flags of the two pairs
      // read opposite ways.
      switch (r.value) {
        case 0: ZoomTime(FALSE); break;
        case 1: ZoomTime(TRUE); break;
        case 2: ZoomRows(TRUE); break;
        case 3: ZoomRows(FALSE); break;
        default: break;
      }
      return;
    }
  }
  CScrlPlugView::OnUpdate(sender, hint, hintObject);
}

void CPianoView::EnableZoomButton(UINT id, BOOL enable) {
  if (auto* frame = dynamic_cast<CScrlPlugPropPage*>(GetParentFrame()); frame && frame->m_pSplitter)
    frame->m_pSplitter->EnableButton(id, enable);
}

// A button is enabled just while its direction still has room; the limits must agree with the
// clamps in SetZoomTime and ZoomRows.
void CPianoView::UpdateZoomButtons() {
  if (!Notes()) return;
  EnableZoomButton(IDC_ZOOM_H_OUT, Notes()->m_zoom < 512);
  EnableZoomButton(IDC_ZOOM_H_IN, Notes()->m_zoom > 1);
  EnableZoomButton(IDC_ZOOM_V_IN, Notes()->m_zoomY < 25);
  EnableZoomButton(IDC_ZOOM_V_OUT, Notes()->m_zoomY > 1);
}

void CPianoView::SetZoomTime(int ticksPerPixel) {
  if (!Notes()) return;
  Notes()->SetZoom(static_cast<WORD>(std::clamp(ticksPerPixel, 1, 512)));
  // The lanes below and the conductor track above ask the note pane for their times, so
  // they only need its new origin to stay in line with the notes.
  const int originX = Notes()->m_originX;
  m_condTrackPane.SendSectionZoom(originX);
  if (CCtrlChngView* section = GetSectionView()) section->SendSectionZoom(originX);
  UpdateZoomButtons();
}

void CPianoView::ZoomTime(BOOL out) {
  if (!Notes()) return;
  SetZoomTime(out ? ZoomTimeOut(Notes()->m_zoom) : ZoomTimeIn(Notes()->m_zoom));
}

// Gives the keyboard the note pane's vertical origin and shows the same place on the scroll bar.
// The bar counts rows, not pixels: an origin of 600 with rows 10 pixels high gives position 60.
// Callers that change the origin or the row height call this afterwards, or keys and notes would
// no longer line up.
void CPianoView::SyncRowsToPane() {
  if (!Notes() || !m_pLeftPane) return;
  m_pLeftPane->SetScrollOrigin(0, Notes()->m_originY);
  m_pLeftPane->Invalidate(FALSE);
  if (CScrlBar* bar = GetBar(1)) {
    const int h = std::max(1, Notes()->GetRowHeight());
    bar->SetRange(0, 127);
    bar->SetPos(Notes()->m_originY / h, TRUE);
  }
}

void CPianoView::SetZoomRows(int zoomY) {
  if (!Notes()) return;
  Notes()->SetZoomY(zoomY);
  SyncRowsToPane();
  UpdateZoomButtons();
}

// At either limit it returns before touching the pane, so no redraw or rescroll takes place.
void CPianoView::ZoomRows(BOOL in) {
  if (!Notes()) return;
  const int a = Notes()->m_zoomY;
  if ((in && a >= 25) || (!in && a <= 1)) return;
  SetZoomRows(in ? a + 1 : a - 1);
}

void CPianoView::ScrollToPitch(int pitch) {
  CNoteRollWnd* notes = Notes();
  if (!notes || !notes->GetSafeHwnd()) return;
  CRect client;
  notes->GetClientRect(&client);
  const int h = std::max(1, notes->GetRowHeight());
  // Row 0 is pitch 127, so pitches fall as y grows and the top value is the larger one. A row that
  // is partly visible at the bottom counts as shown.
  const int top = notes->PitchFromY(notes->m_originY), bottom = notes->PitchFromY(notes->m_originY + client.Height());
  if (pitch <= top && pitch >= bottom && client.Height() > 0) return;
  // Half the client height is rounded down to whole rows so that the origin stays on a row edge.
  // For pitch 60, rows of 10 and a client height of 205, this is 670 - 10 * 10 = 570, which puts
  // the row 100 pixels down. Near pitch 127 the result would be negative and becomes 0.
  const int origin = std::max(0, h * (127 - pitch) - h * ((client.Height() / 2) / h));
  notes->SetScrollOrigin(notes->m_originX, origin);
  SyncRowsToPane();
}

// The choice goes through the document, so its views hear of it together, with the code translated
// by HostToolCode for derived views.
void CPianoView::SelectTool(int index) {
  if (auto* doc = dynamic_cast<CPlugDoc*>(GetDocument())) doc->NotifyViews(HostToolCode(index));
}

// Replaces the selection with the entries of the current block's list; entries flagged as tagged
// are included, unlike in Join. Without a list the old selection stays.
void CPianoView::SelectAllNotes() {
  CNoteRollWnd* notes = Notes();
  auto* doc = dynamic_cast<CPlugSysDoc*>(GetDocument());
  const PianoBlockList* list = notes ? notes->CurrentList() : nullptr;
  if (!doc || !list) return;
  CDocEdit edit(doc, "");
  if (!edit.IsOpen()) return;
  doc->ClearEventSelection();
  for (const PianoNote& n : list->notes) {
    POSITION handle = n.event;
    doc->MarkEvent(list->track, list->block, &handle);
  }
}

// Joins the selected notes with a neighbour of the same pitch, where neighbour means the nearest
// one in list order. The neighbour need not be selected, and a gap between the two is filled by
// the longer note.
void CPianoView::Join(BOOL withPrevious) {
  CNoteRollWnd* notes = Notes();
  auto* doc = dynamic_cast<CPlugSysDoc*>(GetDocument());
  const PianoBlockList* list = notes ? notes->CurrentList() : nullptr;
  if (!doc || !list || !notes->IsBlockEditable(TRUE)) return;
  std::vector<PianoNote> all;
  for (const PianoNote& n : list->notes)
    if (!n.tagged) all.push_back(n);
  // The selection is read once before any edit, and merged notes are only flagged as gone, so the
  // indices in these arrays stay valid while events are deleted from the document.
  std::vector<bool> selected(all.size()), gone(all.size());
  for (size_t i = 0; i < all.size(); ++i) selected[i] = doc->IsEventSelected(list->track, list->block, all[i].event) != FALSE;
  const POSITION track = list->track, block = list->block;
  CString name;
  name.LoadString(IDS_CHANGE_EVENT);
  CDocEdit edit(doc, name);
  if (!edit.IsOpen()) return;
  // The kept note keeps its start, velocity and handle and gets a new length. With notes at 0 to
  // 100 and 240 to 360 the result is 0 to 360; a dropped note lying wholly inside the kept one
  // changes nothing in the length. The copy in the array is updated too, because a later merge
  // computes from it.
  auto merge = [&](size_t keep, size_t drop) {
    // The joined note ends at the later of the two ends.
    const int end = std::max(all[keep].start + all[keep].length, all[drop].start + all[drop].length);
    POSITION event = all[keep].event;
    tagMPEVENT e{};
    if (!doc->GetEventEx(track, block, event, &e, MPFILTER_ALLKINDS)) return false;
    e.duration = static_cast<DWORD>(end - all[keep].start);
    if (!doc->SetEvent(track, block, &event, &e, 0xFFFF, FALSE) || !doc->DeleteEvent(track, block, all[drop].event)) return false;
    all[keep].length = end - all[keep].start;
    gone[drop] = true;
    return true;
  };
  const size_t n = all.size();
  if (withPrevious) {
    // Runs forward, so chains collapse into their first note: with A, B, C of one pitch and B and
    // C selected, B goes into A, then C skips the gone B and goes into the lengthened A.
    for (size_t i = 0; i < n; ++i) {
      if (!selected[i] || gone[i]) continue;
      for (size_t j = i; j-- > 0;)
        if (!gone[j] && all[j].pitch == all[i].pitch) {
          if (!merge(j, i)) return;
          break;
        }
    }
  } else {
    // Runs backward for the same reason: with A and B selected before C, B first takes C, and then
    // A takes B with its new end. The selected note is the one kept here, whereas joining with the
    // previous note drops it.
    for (size_t i = n; i-- > 0;) {
      if (!selected[i] || gone[i]) continue;
      for (size_t j = i + 1; j < n; ++j)
        if (!gone[j] && all[j].pitch == all[i].pitch) {
          if (!merge(i, j)) return;
          break;
        }
    }
  }
}

// Works out the target time and pitch in locals, scrolls there and moves the caret last, so a
// FALSE return leaves the caret where it was. Callers rely on this to skip their own step.
BOOL CPianoView::MoveCursor(UINT command) {
  CNoteRollWnd* notes = Notes();
  if (!notes || !notes->IsCaretShown()) return FALSE;
  int t = notes->m_caretTime, p = notes->m_caretPitch;
  switch (command) {
    case ID_CURSOR_UP:
      if (p >= 127) return FALSE;
      ScrollToPitch(++p);
      break;
    case ID_CURSOR_DOWN:
      if (p <= 0) return FALSE;
      ScrollToPitch(--p);
      break;
    case ID_CURSOR_OCTAVE_UP:
      if (p >= 127) return FALSE;
      // An octave that would pass the end of the range stops at it: 110 goes to 122, but 118 goes
      // to 127. The downward case does the same at 0.
      p = p > 115 ? 127 : p + 12;
      ScrollToPitch(p);
      break;
    case ID_CURSOR_OCTAVE_DOWN:
      if (p <= 0) return FALSE;
      p = p > 11 ? p - 12 : 0;
      ScrollToPitch(p);
      break;
    case ID_CURSOR_LEFT: {
      if (t <= 0) return FALSE;
      int d = notes->PreviousNoteTime(t, p);
      const int g = notes->GetGridTicks(t);
      // A note of the pitch nearer than a grid step is the step's end.
      if (d < 0 || t - d >= g) d = notes->SnapToGrid(std::max(0, std::max(t - g, notes->m_startTime)));
      ScrollToTime(d);
      t = d;
      break;
    }
    case ID_CURSOR_RIGHT: {
      int d = notes->NextNoteTime(t, p);
      const int g = notes->GetGridTicks(t);
      // The mirror of the step left; there is no upper limit, so the cursor can move past the last
      // note.
      if (d < 0 || d - t >= g) d = notes->SnapToGrid(t + g);
      ScrollToTime(d);
      t = d;
      break;
    }
    default: return FALSE;
  }
  notes->MoveCaretTime(t, p);
  notes->PlaceCaret();
  return TRUE;
}

void CPianoView::CursorEdit(UINT command) {
  CNoteRollWnd* notes = Notes();
  auto* doc = dynamic_cast<CPlugSysDoc*>(GetDocument());
  if (!notes || !doc || !notes->m_track || !notes->m_block) return;
  const int t0 = notes->m_caretTime, p0 = notes->m_caretPitch;
  // The subtraction maps the note commands onto the cursor commands, so both groups of ids must
  // keep the same order and spacing. The cursor moves first, and the distance it really went, cut
  // at the edges or shortened by a nearby note, is what the notes are moved by.
  if (!MoveCursor(command - (ID_NOTE_UP - ID_CURSOR_UP))) return;
  if (!notes->IsBlockEditable(TRUE)) return;
  const int dt = notes->m_caretTime - t0, dp = notes->m_caretPitch - p0;
  const POSITION track = notes->m_track, block = notes->m_block;
  CPtrList selected;
  {
    // The handles are collected under a read bracket that closes before the edit opens, and the
    // loop below walks this list, not the block's events, while it changes them.
    CDocAccess read(doc);
    if (!read.IsOpen() || !doc->CollectSelEvents(track, block, &selected)) return;
  }
  CString name;
  name.LoadString(IDS_CHANGE_EVENT);
  CDocEdit edit(doc, name);
  if (!edit.IsOpen()) return;
  for (POSITION at = selected.GetHeadPosition(); at;) {
    POSITION event = static_cast<POSITION>(selected.GetNext(at));
    tagMPEVENT e{};
    if (!doc->GetEventEx(track, block, event, &e, MPFILTER_ALLKINDS)) return;
    BOOL ok = TRUE;
    if (e.kind == MPEVENT_NOTE) {
      // Notes are held at time 0 one by one: moved by -120, notes at 60 and 200 land on 0 and 80,
      // so their spacing can shrink.
      e.time = std::max<int64_t>(e.time + dt, 0);
      // By the rows the cursor moved: the pitch change in the piano, the layout's rows in a drum.
      e.bytes[0] = static_cast<BYTE>(notes->MovedPitch(e.bytes[0] & 0x7F, p0, p0 + dp));
      ok = doc->SetEvent(track, block, &event, &e, 0xFFFF, FALSE);
    }
    // Done before ok is tested, so a record whose change failed is cleared as well.
    CEventTransform::ClearEventRecord(e);
    if (!ok) return;
  }
}

void CPianoView::InsertAtCursor(UINT command) {
  CNoteRollWnd* notes = Notes();
  auto* doc = dynamic_cast<CPlugSysDoc*>(GetDocument());
  auto* frame = dynamic_cast<CPianoPropPage*>(GetParentFrame());
  if (!notes || !doc || !frame) return;
  if (!notes->m_track) {
    notes->Tell(IDS_SELECT_BLOCK);
    return;
  }
  if (!notes->IsBlockEditable(TRUE) || !notes->IsCaretShown() || !notes->IsInBlockArea(notes->m_caretTime, TRUE)) return;
  {
    // The old selection is dropped in a bracket of its own, closed before InsertNote or
    // InsertPreviousNotes is called.
    CDocEdit edit(doc, "");
    if (!edit.IsOpen()) return;
    doc->ClearEventSelection();
  }
  NotePaletteState palette;
  int length = 0;
  frame->GetPalette(&palette, &length);
  tagMPEVENT e{};
  e.kind = MPEVENT_NOTE;
  e.format = MPTIME_TICKS;
  e.time = notes->m_caretTime;
  e.duration = static_cast<DWORD>(length);
  e.bytes[0] = static_cast<BYTE>(notes->m_caretPitch);
  // Kept at 1 or more because in MIDI a note-on with velocity 0 means note off.
  e.bytes[1] = static_cast<BYTE>(std::clamp<int>(palette.velocity, 1, 127));
  e.bytes[2] = 64;
  e.channel = static_cast<DWORD>(notes->NoteChannel());
  // Flag 4 is the selected mark that FindPropertyNote looks for. The two commands that leave the
  // cursor in place insert with it; the two that move on do not.
  if (command == ID_INSERT_NOTE_HERE || command == ID_INSERT_SAME) e.flags |= 4;
  CString name;
  name.LoadString(IDS_INSERT_EVENT);
  if (command == ID_INSERT_NOTE || command == ID_INSERT_NOTE_HERE) notes->InsertNote(e, name);
  else notes->InsertPreviousNotes(e);
  if (command != ID_INSERT_NOTE && command != ID_INSERT_SAME_MOVE) return;
  // On by the note value, without the gate.
  int perQuarter = 0;
  if (!doc->GetTimeValue(2, &perQuarter) || perQuarter <= 0) perQuarter = 480;
  // With a quarter note of 480 ticks and a gate of one half, the note lasts 240 ticks but the
  // cursor moves 480, so repeated inserts keep to the note value.
  const int t = notes->m_caretTime + PaletteNoteTicks(palette, perQuarter, false);
  ScrollToTime(t);
  notes->MoveCaretTime(t, notes->m_caretPitch);
  notes->PlaceCaret();
}

void CPianoView::Locate(UINT command) {
  CNoteRollWnd* notes = Notes();
  auto* doc = dynamic_cast<CPlugSysDoc*>(GetDocument());
  if (!notes || !doc) return;
  int p = 0;
  if (!doc->GetCurrentTime(&p)) p = 0;
  if (command == ID_LOCATE_CURSOR) {
    if (notes->IsCaretShown()) doc->SetCurrentTime(notes->m_caretTime);
    return;
  }
  const bool forward = command == ID_FORWARD;
  // With bit 0x8000 set in the grid value the step is a single tick; otherwise it is the grid
  // length at the song position, never less than 1.
  int step = (notes->m_grid & 0x8000) ? 1 : std::max(1, notes->GetGridTicks(p));
  int r = forward ? p + step : (p < step ? 0 : p - step);
  r = notes->SnapToGrid(r);
  int measure = 0, beat = 0, rm = 0, rb = 0;
  UINT tick = 0, rt = 0;
  // Tested after snapping, since snapping can also carry the target over a bar line. In 4/4 with
  // 480 ticks a quarter, going back 480 from 2000 would land in the bar before, so the song goes
  // to 1920. From 1920 itself the step is taken in full, or the position could never leave the
  // bar's start. If a conversion fails, the snapped target stands.
  if (doc->TicksToPosition(p, &measure, &beat, &tick, MPTIME_TICKS, 0) &&
      doc->TicksToPosition(r, &rm, &rb, &rt, MPTIME_TICKS, 0) && (beat != 1 || tick != 0) && rm != measure) {
    // A step across a bar line stops at the bar.
    int64_t bar = 0;
    if (doc->PositionToTicks(forward ? measure + 1 : measure, 1, 0, &bar, MPTIME_TICKS, 0)) r = static_cast<int>(bar);
  }
  doc->SetCurrentTime(std::max(0, r));
}

// A view that loses activation hides its caret and clears its pane ranges; on activation the caret
// returns only if the frame's cursor setting is on.
void CPianoView::OnActivateView(BOOL activate, CView* activeView, CView* deactiveView) {
  auto* frame = dynamic_cast<CPianoPropPage*>(GetParentFrame());
  if (Notes()) {
    if (!activate) Notes()->ShowCaret(FALSE);
    else if (frame && frame->m_cursorShown) Notes()->ShowCaret(TRUE);
  }
  if (!activate) ClearPaneRanges();
  CScrlPlugView::OnActivateView(activate, activeView, deactiveView);
}

// Does nothing while the song is running. For a start at 2000 in 4/4 with 480 ticks a quarter it
// plays 1920 to 3840 and then returns to 2000, not to the start of the measure.
void CPianoView::MeasurePlay() {
  auto* doc = dynamic_cast<CPlugSysDoc*>(GetDocument());
  CNoteRollWnd* notes = Notes();
  DWORD transport = 0;
  if (!doc || !notes || !doc->GetSongValueDD7(&transport) || (transport & 1)) return;
  int start = 0;
  if (notes->IsCaretShown()) start = notes->m_caretTime;
  else if (!doc->GetCurrentTime(&start)) start = 0;
  int measure = 0, beat = 0;
  UINT tick = 0;
  int64_t from = 0, to = 0;
  if (!doc->TicksToPosition(start, &measure, &beat, &tick, MPTIME_TICKS, 0) ||
      !doc->PositionToTicks(measure, 1, 0, &from, MPTIME_TICKS, 0) ||
      !doc->PositionToTicks(measure + 1, 1, 0, &to, MPTIME_TICKS, 0))
    return;
  doc->SetCurrentTime(static_cast<int>(from));
  // Both values are set before the song starts, because the notification and the timer that end
  // measure play read them.
  m_measureEnd = to;
  m_measureReturn = start;
  // The start carries the measure's end: the song stops there itself, sending nothing of the
  // next measure, however late the timer comes.
  const DWORD play = transport | 1;
  if (doc->SetSongData(MPDATA_TRANSPORT, to, sizeof play, &play))
    m_measureTimer = SetTimer(kMeasurePlayTimer, kMeasurePlayPeriod, nullptr);
}

void CPianoView::OnTimer(UINT_PTR id) {
  // A WM_TIMER already queued can still arrive after KillTimer; m_measureTimer is zero by then, so
  // it goes to the base class and cannot move the position a second time.
  if (id != kMeasurePlayTimer || id != m_measureTimer) {
    CScrlPlugView::OnTimer(id);
    return;
  }
  auto* doc = dynamic_cast<CPlugSysDoc*>(GetDocument());
  int now = 0;
  // The song leaves its position at the end when it stops there.
  if (doc && doc->GetCurrentTime(&now) && static_cast<int64_t>(now) >= m_measureEnd) StopMeasurePlay(doc);
}

void CPianoView::KillMeasureTimers() {
  if (m_measureTimer) KillTimer(m_measureTimer);
  m_measureTimer = 0;
}

// The timer id is cleared first, so a stop notification caused by the transport call below finds
// measure play already over. Only bit 0 of the transport value is changed, and the return position
// is set after the stop.
void CPianoView::StopMeasurePlay(CPlugSysDoc* doc) {
  KillMeasureTimers();
  DWORD transport = 0;
  if (doc->GetSongValueDD7(&transport)) doc->SetSongValueDD7(transport & ~1u);
  doc->SetCurrentTime(m_measureReturn);
}

// Several groups are tested as id ranges, so the ids inside a group must stay contiguous and in
// order. An id that matches nothing is ignored.
void CPianoView::RunCommand(UINT id) {
  if (id == ID_MEASURE_PLAY) {
    MeasurePlay();
    return;
  }
  if (id == ID_MARKER_PREVIOUS || id == ID_MARKER_NEXT) {
    m_condTrackPane.MoveToMarker(id == ID_MARKER_NEXT);
    return;
  }
  if (id >= ID_CURSOR_UP && id <= ID_CURSOR_OCTAVE_DOWN) {
    if (MoveCursor(id) && Notes()) Notes()->SelectNotesAtCaret();
    return;
  }
  if (id >= ID_NOTE_UP && id <= ID_NOTE_RIGHT) {
    CursorEdit(id);
    return;
  }
  if (id >= ID_RANGE_UP && id <= ID_RANGE_RIGHT) {
    // The range follows the cursor and selects the notes inside it.
    if (!Notes()) return;
    // Extending once before the move takes in the old cursor position and once after it the new
    // one. If the cursor cannot move, the notes are not selected anew.
    Notes()->ExtendRangeToCaret();
    if (!MoveCursor(id - (ID_RANGE_UP - ID_CURSOR_UP))) return;
    Notes()->ExtendRangeToCaret();
    Notes()->OnRangeSelected();
    return;
  }
  if (id >= ID_INSERT_NOTE && id <= ID_INSERT_SAME_MOVE) {
    InsertAtCursor(id);
    return;
  }
  if (id >= ID_FORWARD && id <= ID_LOCATE_CURSOR) {
    Locate(id);
    return;
  }
  switch (id) {
    case ID_ZOOM_H_IN: ZoomTime(FALSE); break;
    case ID_ZOOM_H_OUT: ZoomTime(TRUE); break;
    case ID_ZOOM_V_IN: ZoomRows(TRUE); break;
    case ID_ZOOM_V_OUT: ZoomRows(FALSE); break;
    case ID_JOIN_PREVIOUS: Join(TRUE); break;
    case ID_JOIN_NEXT: Join(FALSE); break;
    case ID_JOIN_SELECTED:
      if (Notes()) Notes()->Glue();
      break;
    default: break;
  }
}

// One message is one step, whatever the size of delta. With Ctrl a forward turn zooms time out;
// with Shift a backward turn makes the rows higher. Other turns scroll through the base class.
BOOL CPianoView::OnMouseWheel(UINT flags, short delta, CPoint point) {
  // Both keys: the notes' row grows by 10 pixels for a turn back and shrinks for a turn forward,
  // the control sections' row the other way.
  if ((flags & MK_CONTROL) && (flags & MK_SHIFT)) {
    if (auto* splitter = dynamic_cast<CSplitterWnd*>(GetParent()); splitter && delta != 0) {
      int height = 0, least = 0;
      splitter->GetRowInfo(0, height, least);
      splitter->SetRowInfo(0, std::max(0, height + (delta < 0 ? 10 : -10)), least);
      splitter->RecalcLayout();
    }
    return TRUE;
  }
  if ((flags & MK_CONTROL) && !(flags & MK_SHIFT)) {
    ZoomTime(delta > 0);
    return TRUE;
  }
  if ((flags & MK_SHIFT) && !(flags & MK_CONTROL)) {
    ZoomRows(delta < 0);
    return TRUE;
  }
  return CScrlPlugView::OnMouseWheel(flags, delta, point);
}

void CPianoView::LoadViewSettings(LPCTSTR section) {
  CWinApp* app = AfxGetApp();
  if (!app || !Notes()) return;
  // Values out of range (a damaged profile) take their defaults.
  int zoomX = static_cast<int>(app->GetProfileInt(section, "Zoom X", 8));
  if (zoomX < 1) zoomX = 8;
  int zoomY = static_cast<int>(app->GetProfileInt(section, "Zoom Y", static_cast<UINT>(GetDefaultZoomY())));
  if (zoomY < 1) zoomY = GetDefaultZoomY();
  // Set on the pane directly, before SetZoomTime, whose button update then sees both zooms; the
  // keyboard and row bar follow with SyncRowsToPane.
  Notes()->SetZoomY(std::min(zoomY, 25));
  SetZoomTime(std::min(zoomX, 512));
  SyncRowsToPane();
  // Every row there is at most: a damaged profile ends there.
  LoadCondTrackRows(app, section, 20);
  if (auto* frame = dynamic_cast<CPianoPropPage*>(GetParentFrame())) frame->LoadSettings(section);
}

void CPianoView::SaveViewSettings(LPCTSTR section) {
  CWinApp* app = AfxGetApp();
  if (!app || !Notes()) return;
  app->WriteProfileInt(section, "Zoom X", Notes()->m_zoom);
  app->WriteProfileInt(section, "Zoom Y", Notes()->m_zoomY);
  SaveCondTrackRows(app, section);
  if (auto* frame = dynamic_cast<CPianoPropPage*>(GetParentFrame())) frame->SaveSettings(section);
}

void CPianoView::OnDestroy() {
  // Must come before the base class call: on WM_DESTROY the child windows still exist, so the
  // zooms and rows can still be read.
  SaveViewSettings(GetSettingsSection());
  CScrlPlugView::OnDestroy();
}

// The search stops at the first match in the block's event order, under a read bracket that ends
// on return. A found record is handed over uncleared, so the caller has to pass it to
// ClearEventRecord, as ShowNoteProperties does; with 0 or -1 the outputs are untouched.
int CPianoView::FindPropertyNote(tagMPEVENT* record, POSITION* event) {
  auto* doc = dynamic_cast<CPlugSysDoc*>(GetDocument());
  CNoteRollWnd* notes = Notes();
  if (!doc || !notes) return -1;
  CDocAccess read(doc);
  if (!read.IsOpen()) return -1;
  if (!notes->m_track || !notes->m_block) return 0;
  POSITION at = nullptr, next = nullptr;
  tagMPEVENT e{};
  BOOL ok = doc->GetFirstEventEx(notes->m_track, notes->m_block, &at, &e, &next, MPFILTER_ALLKINDS);
  while (ok && at) {
    if ((e.flags & 4) && (e.kind == MPEVENT_NOTE || IsTaggedDataEvent(e))) {
      *record = e;
      *event = at;
      return 1;
    }
    CEventTransform::ClearEventRecord(e);
    if (!next) break;
    ok = doc->GetNextEventEx(notes->m_track, notes->m_block, &at, &e, &next, MPFILTER_ALLKINDS);
  }
  CEventTransform::ClearEventRecord(e);
  return 0;
}

void CPianoView::ShowNoteProperties() {
  tagMPEVENT e{};
  POSITION event = nullptr;
  // No match and a failed read bracket are treated alike: no sheet appears. The bracket is closed
  // again before the modal sheet runs.
  if (FindPropertyNote(&e, &event) <= 0) return;
  const PianoBlockList* list = Notes()->CurrentList();
  CNotePropertyPage page(dynamic_cast<CPlugSysDoc*>(GetDocument()), e, Notes()->m_track, Notes()->m_block, event,
                         list ? list->start : 0);
  CEventTransform::ClearEventRecord(e);
  CString caption;
  caption.LoadString(zep::piano::IDS_NOTE_PROPERTY);
  CPropertySheet sheet(caption, this);
  sheet.AddPage(&page);
  sheet.DoModal();
}
