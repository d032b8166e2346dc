/*
 * Draws notes as bars that run from a note's start to its end and stand as high as its velocity,
 * and edits both velocity and length. A note may be a note event or a tagged data event, and the
 * small accessors hide the difference from the rest. HitTest does more than test: a press changes
 * the selection, and a press on a bar's end runs the whole length drag before returning, with
 * g_drag carrying its state to the tracker's callbacks and ChangeSelectedLengths writing the
 * result. The note filter is kept in the lane's header, so painting, hit tests and the pen ask
 * NoteFilter when they run.
 */
#include <algorithm>
#include <cstring>
#include <vector>

#include "framework/doc/Lists.h"
#include "framework/view/EditCmd.h"
#include "framework/view/EditTools.h"
#include "framework/view/PaneTracker.h"
#include "plugins/controllane/CtrlVw.h"
#include "plugins/controllane/LaneHeader.h"
#include "plugins/controllane/LaneWnd.h"
#include "platform/afx/ui/App.h"
#include "platform/afx/ui/Cursors.h"
#include "platform/afx/ui/WindowDC.h"
#include "platform/com/Com.h"

namespace {

constexpr COLORREF kBarColour = RGB(255, 106, 0);
constexpr COLORREF kSelectedColour = RGB(0, 255, 213);

bool IsNote(const tagMPEVENT* r) { return r->kind == MPEVENT_NOTE || IsTaggedDataEvent(*r); }

// The focus rectangles of a length drag and the distance they are drawn at.
struct LengthDrag {
  // Null outside a drag, which makes DrawLengthFeedback do nothing.
  CLaneWnd* lane = nullptr;
  std::vector<CRect> rects;
  int shown = 0;
  // False until the first move, so that nothing is erased that was never drawn.
  bool drawn = false;
};
// Global because the tracker takes plain function pointers; there is one drag at a time, and
// HitTest resets this when it ends so that no lane pointer is kept.
LengthDrag g_drag;

// DrawFocusRect inverts pixels, so a second call with the same dx erases what the first drew. Only
// the right edge moves, and it stays at least one pixel right of the left edge: a rectangle from
// 100 to 148 with dx -60 is drawn from 100 to 101.
void DrawLengthFeedback(int dx) {
  if (!g_drag.lane || !g_drag.lane->GetSafeHwnd()) return;
  CClientDC dc(g_drag.lane);
  for (CRect r : g_drag.rects) {
    r.right = std::max(r.left + 1, static_cast<int>(r.right) + dx);
    dc.DrawFocusRect(&r);
  }
}

// Erases at the old distance before storing and drawing the new one; storing first would leave the
// old rectangles on the screen. The position shown comes from the real pointer, converted to lane
// coordinates.
int MoveLengthDrag(CRollWnd*, int x, int) {
  if (g_drag.drawn) DrawLengthFeedback(g_drag.shown);
  g_drag.shown = x;
  DrawLengthFeedback(x);
  g_drag.drawn = true;
  if (g_drag.lane) {
    CPoint p;
    ::GetCursorPos(&p);
    g_drag.lane->ScreenToClient(&p);
    g_drag.lane->ShowPosition(g_drag.lane->XToTime(p.x + g_drag.lane->m_originX));
  }
  return 0;
}

int ScrollLengthDrag(CRollWnd* pane, BYTE edges) {
  if (auto* lane = dynamic_cast<CLaneWnd*>(pane)) lane->RequestScroll(edges);
  return 0;
}

}  // namespace

BEGIN_MESSAGE_MAP(CVeloLane, CLaneWnd)
  ON_WM_MOUSEMOVE()
END_MESSAGE_MAP()

CVeloLane::CVeloLane(CCtrlDoc* doc) : CLaneWnd(doc) {
  m_min = 1;
  m_max = 127;
}

// The length in ticks. A data event keeps it as a four-byte integer from byte 4 on, copied with
// memcpy because that address need not be aligned. Any other record has length 0.
int CVeloLane::NoteLength(const tagMPEVENT* r) {
  if (r->kind == MPEVENT_NOTE) return static_cast<int>(r->duration);
  int length = 0;
  if (IsTaggedDataEvent(*r)) std::memcpy(&length, r->data + 4, 4);
  return length;
}

void CVeloLane::SetNoteLength(tagMPEVENT* r, int length) {
  if (r->kind == MPEVENT_NOTE) r->duration = static_cast<DWORD>(length);
  else if (IsTaggedDataEvent(*r)) std::memcpy(r->data + 4, &length, 4);
}

BOOL CVeloLane::IsLaneEvent(const tagMPEVENT* record) { return IsNote(record); }

int CVeloLane::GetEventValue(const tagMPEVENT* record) {
  if (record->kind == MPEVENT_NOTE) return record->bytes[1];
  return IsTaggedDataEvent(*record) ? record->data[2] : 0;
}

// Velocity 0 is kept out because a MIDI note-on with velocity 0 means note-off. On FALSE the
// record is unchanged, and InsertCurve then skips writing it.
BOOL CVeloLane::FillEvent(tagMPEVENT* record, int value) {
  const BYTE v = static_cast<BYTE>(std::clamp(value, 1, 127));
  if (record->kind == MPEVENT_NOTE) record->bytes[1] = v;
  else if (IsTaggedDataEvent(*record)) record->data[2] = v;
  else return FALSE;
  return TRUE;
}

// bytes[0] receives the note number that the filter is compared with. The record must have passed
// IsLaneEvent, since anything but a note event is read through its data pointer.
void CVeloLane::FillItem(CLaneItem& item, const tagMPEVENT* record) {
  item.value = GetEventValue(record);
  item.length = NoteLength(record);
  item.bytes[0] = record->kind == MPEVENT_NOTE ? record->bytes[0] : record->data[1];
}

CString CVeloLane::FormatSubValue(int value) {
  if (value < 0) return "Off";
  return CLaneWnd::FormatSubValue(value);
}

// The reverse of FormatSubValue: "Off" in any case gives -1, which means no filter. Text without a
// leading number becomes 0, as atoi returns it.
int CVeloLane::ParseSubValue(const CString& text) {
  return text.CompareNoCase("Off") == 0 ? -1 : atoi(text);
}

// The argument is not needed, because NoteFilter reads the value from the header; what was cached
// for drawing is dropped and the lane repainted.
void CVeloLane::SetSubValue(int) {
  ResetDrawCache();
  m_drawValue = INT_MAX;
  if (GetSafeHwnd()) Invalidate(FALSE);
}

// -1 lets every note through, also when the lane has no header.
int CVeloLane::NoteFilter() const { return m_header ? m_header->m_subValue : -1; }

int CVeloLane::GetEventY(int velocity) const {
  CRect r(0, 0, 0, 0);
  if (GetSafeHwnd()) GetClientRect(&r);
  return r.bottom - velocity * r.Height() / 127;
}

// In client coordinates: the bar plus four pixels for the handles that stick out around its top
// corners.
CRect CVeloLane::GetEntryRect(const CLaneItem& item) {
  CRect client(0, 0, 0, 0);
  if (GetSafeHwnd()) GetClientRect(&client);
  const int x0 = TimeToX(item.time) - m_originX, x1 = TimeToX(item.time + item.length) - m_originX;
  const int yv = client.bottom - client.Height() * item.value / 127;
  return CRect(x0 - 4, yv - 4, x1 + 5, client.bottom + 1);
}

// The handle at the bar's end, in lane coordinates, so callers add the origin to a client point
// before testing it. It is the point's rectangle moved right by the bar's width and stretched to
// the lane's bottom, so the whole right side can be grabbed.
CRect CVeloLane::GetLengthRect(const CLaneItem& item) {
  CRect r = GetPointRect(item.time, item.value);
  r.OffsetRect(TimeToX(item.time + item.length) - TimeToX(item.time), 0);
  CRect client(0, 0, 0, 0);
  if (GetSafeHwnd()) GetClientRect(&client);
  r.bottom = client.bottom + m_originY;
  return r;
}

void CVeloLane::DrawItems(CDC* dc, const CRect& rect) {
  CRect client;
  GetClientRect(&client);
  const int bottom = client.bottom;
  const int from = XToTime(m_originX + rect.left - 4), to = XToTime(m_originX + rect.right + 4);
  const int filter = NoteFilter();
  // Starts at the item remembered by an earlier paint, so a scrolled lane need not walk its items
  // from the beginning.
  Node n = m_drawStart != m_items.end() ? m_drawStart : m_items.begin();
  bool first = true;
  std::vector<const CLaneItem*> selected;
  CPen pen(PS_SOLID, 1, kBarColour), selectedPen(PS_SOLID, 1, kSelectedColour);
  CBrush selectedBrush(kSelectedColour);
  auto bar = [&](const CLaneItem& item, bool isSelected) {
    const int x0 = TimeToX(item.time) - m_originX, x1 = TimeToX(item.time + item.length) - m_originX;
    const int yv = bottom - (bottom - client.top) * item.value / 127;
    // A bar that began left of the view gets no left side, only its top from the window's edge on.
    if (x0 < 0) dc->MoveTo(0, yv);
    else {
      dc->MoveTo(x0, bottom);
      dc->LineTo(x0, yv);
    }
    dc->LineTo(x1, yv);
    dc->LineTo(x1, bottom);
    if (m_view && !m_view->m_noteColours.empty()) {
      CRect p = GetPointRect(item.time, item.value);
      p.OffsetRect(-m_originX, -m_originY);
      CBrush brush(isSelected ? kSelectedColour : m_view->GetNoteColor(item.bytes[0]));
      dc->FillRect(&p, &brush);
    }
  };
  CPen* old = dc->SelectObject(&pen);
  for (; n != m_items.end(); ++n) {
    ++m_itemsWalked;
    // Stopping here relies on the items being in time order.
    if (n->time > to) break;
    if (n->time + n->length < from) continue;
    // Remembered before the filter is applied, so the cached start is the first bar reaching into
    // view whether or not it is shown.
    if (first) {
      m_drawStart = n;
      first = false;
    }
    if (filter >= 0 && n->bytes[0] != filter) continue;
    if (m_doc->IsEventSelected(m_track1, m_block1, n->event)) {
      // Selected bars are put off to a second pass so that they lie over the others in their own
      // colour.
      selected.push_back(&*n);
      continue;
    }
    bar(*n, false);
  }
  dc->SelectObject(&selectedPen);
  for (const CLaneItem* item : selected) bar(*item, true);
  dc->SelectObject(old);
}

CRollHit* CVeloLane::HitTest(UINT flags, int x, int y) {
  if (!m_doc || !m_track1) return nullptr;
  // Widened by the four pixels a handle may stick out past its bar.
  const int from = std::max(0, XToTime(m_originX + x - 4)), to = XToTime(m_originX + x + 4);
  const CPoint p(x + m_originX, y + m_originY);
  const int filter = NoteFilter();
  const bool lengthTool = m_view && (m_view->m_tool == 0 || m_view->m_tool == 1);
  auto makeHit = [&](const CLaneItem& item, DWORD kind) {
    auto* hit = new CLaneHit;
    hit->id = MPOBJECTID{m_track1, m_block1, item.event};
    hit->flags = kind;
    hit->value = kind == kHitLength ? 0 : item.value;
    hit->x = x;
    hit->y = y;
    hit->time = item.time;
    return hit;
  };
  // Returns null off the handle or with another tool. On a press it runs the drag to its end,
  // after which the item reference may be stale; the code therefore goes on with the hit's own
  // copy of the event handle, and the callers return at once instead of continuing their loops.
  auto lengthHit = [&](const CLaneItem& item, bool wasSelected) -> CLaneHit* {
    if (!lengthTool || !GetLengthRect(item).PtInRect(p)) return nullptr;
    // Made before the selection changes: a lane told of it may load its items anew.
    CLaneHit* hit = makeHit(item, kHitLength);
    if (flags & kHitPress) {
      {
        CDocEdit edit(m_doc, "");
        POSITION e = hit->id.event;
        // Ctrl on a selected bar takes it out of the selection; on an unselected one it adds it. A
        // plain press on an unselected bar selects it alone, and on a selected bar keeps the
        // selection.
        if (wasSelected && (flags & MK_CONTROL)) m_doc->UnmarkEvent(m_track1, m_block1, e);
        else if (!wasSelected) {
          if (!(flags & MK_CONTROL)) m_doc->ClearEventSelection();
          m_doc->MarkEvent(m_track1, m_block1, &e);
        }
      }
      // The drag of the bars' ends.
      CRect client;
      GetClientRect(&client);
      g_drag = LengthDrag{this, {}, 0, false};
      {
        CDocAccess access(m_doc);
        for (const CLaneItem& i : m_items) {
          if (!m_doc->IsEventSelected(m_track1, m_block1, i.event)) continue;
          g_drag.rects.emplace_back(TimeToX(i.time) - m_originX, client.top, TimeToX(i.time + i.length) - m_originX,
                                    client.bottom);
        }
      }
      ::SetCursor(::LoadCursor(nullptr, IDC_SIZEWE));
      CPaneTracker tracker(this, client, 3, &ScrollLengthDrag, &MoveLengthDrag);
      POINT end{x, y};
      const BOOL ended = tracker.Track(x, y, &end);
      // Erases the last rectangles; this must come before g_drag is reset, which forgets where
      // they are.
      if (g_drag.drawn) DrawLengthFeedback(g_drag.shown);
      g_drag = LengthDrag{};
      if (ended) {
        CWaitCursor wait;
        // Both ends are converted to times and subtracted, giving ticks that are added to each
        // selected note's own length.
        ChangeSelectedLengths(XToTime(end.x + m_originX) - XToTime(x + m_originX));
      }
      if (GetSafeHwnd()) Invalidate(FALSE);
    }
    return hit;
  };
  // Value handles come before length handles: where one note ends the next one starts (a
  // legato line), and there the press is meant for the later bar's top, not the earlier bar's end.
  std::vector<const CLaneItem*> selected;
  {
    CDocAccess access(m_doc);
    if (!access.IsOpen()) return nullptr;
    for (const CLaneItem& item : m_items)
      if (m_doc->IsEventSelected(m_track1, m_block1, item.event)) selected.push_back(&item);
  }
  auto overlaps = [&](const CLaneItem& item) { return item.time <= to && item.time + item.length >= from; };
  auto shown = [&](const CLaneItem& item) { return overlaps(item) && (filter < 0 || item.bytes[0] == filter); };
  const CLaneItem* candidate = nullptr;
  // Selected points are tried first and regardless of the filter; where several overlap, the last
  // one wins.
  for (const CLaneItem* item : selected)
    if (overlaps(*item) && GetPointRect(item->time, item->value).PtInRect(p)) candidate = item;
  if (candidate) return makeHit(*candidate, kHitPoint);
  for (const CLaneItem& item : m_items) {
    if (item.time > to) break;
    if (!shown(item) || !GetPointRect(item.time, item.value).PtInRect(p)) continue;
    if (!(flags & kHitPress)) return makeHit(item, kHitPoint);
    CDocEdit edit(m_doc, "");
    if (!m_doc->IsEventSelected(m_track1, m_block1, item.event)) {
      // The hit is made first: a lane told of the new selection may load its items anew.
      CLaneHit* hit = makeHit(item, kHitSelected);
      // A plain press replaces the selection, Ctrl adds to it.
      if (!(flags & MK_CONTROL)) m_doc->ClearEventSelection();
      POSITION e = hit->id.event;
      m_doc->MarkEvent(m_track1, m_block1, &e);
      return hit;
    }
    return makeHit(item, kHitPoint);
  }
  // The ends of selected bars go before those of the others, so the second loop can pass false for
  // wasSelected.
  for (const CLaneItem* item : selected)
    if (overlaps(*item))
      if (CLaneHit* hit = lengthHit(*item, true)) return hit;
  for (const CLaneItem& item : m_items) {
    if (item.time > to) break;
    if (shown(item))
      if (CLaneHit* hit = lengthHit(item, false)) return hit;
  }
  return nullptr;
}

// The handles are gathered under read access, which is closed before the edit opens. A note of 480
// ticks with delta -100 becomes 380.
void CVeloLane::ChangeSelectedLengths(int delta) {
  if (!m_doc) return;
  std::vector<POSITION> selected;
  {
    CDocAccess access(m_doc);
    CPtrList list;
    if (access.IsOpen() && m_doc->CollectSelEvents(m_track1, m_block1, &list))
      for (POSITION p = list.GetHeadPosition(); p;) selected.push_back(static_cast<POSITION>(list.GetNext(p)));
  }
  if (selected.empty()) return;
  CDocEdit edit(m_doc, UndoName(ctrllane::kStrChangeEvent));
  if (!edit.Opened()) return;
  for (POSITION e : selected) {
    tagMPEVENT r{};
    if (!m_doc->GetEventEx(m_track1, m_block1, e, &r, 0)) continue;
    if (IsNote(&r)) {
      // A drag past the note's start leaves it one tick long; a drag of exactly minus the
      // length leaves a note of no length.
      const int length = NoteLength(&r) + delta;
      SetNoteLength(&r, length < 0 ? 1 : length);
      m_doc->SetEvent(m_track1, m_block1, &e, &r, 0xFFFF, FALSE);
    }
    // Released whether or not the record was written, and only after SetEvent has used its data.
    FreeLaneRecord(&r);
  }
}

// Changes the velocity of existing notes from `from` to `to`, both included, and inserts none.
// With the filter at 60, notes 60, 62 and 60 under a curve of 0 become velocity 1, unchanged and
// 1.
void CVeloLane::InsertCurve(const std::function<int(int)>& curve, int from, int to) {
  if (!m_doc || !m_track1) return;
  _MPTRACKINFO t{};
  if (!m_doc->GetTrack(m_track1, &t, 0)) return;
  // Only the success of GetTrack matters here, so what it handed over is released at once.
  CoTaskMemFree(t.name);
  if (t.attach) t.attach->Release();
  CDocEdit edit(m_doc, UndoName(ctrllane::kStrChangeEvent));
  if (!edit.Opened()) return;
  const int filter = NoteFilter();
  // Handles and times are copied out first, so the writing loop does not depend on m_items staying
  // as it is.
  std::vector<std::pair<POSITION, int>> notes;
  for (const CLaneItem& item : m_items)
    if (item.time >= from && item.time <= to && (filter < 0 || item.bytes[0] == filter))
      notes.emplace_back(item.event, item.time);
  for (auto [e, time] : notes) {
    tagMPEVENT r{};
    if (!m_doc->GetEventEx(m_track1, m_block1, e, &r, 0)) continue;
    if (FillEvent(&r, curve(time))) m_doc->SetEvent(m_track1, m_block1, &e, &r, 0xFFFF, FALSE);
    FreeLaneRecord(&r);
  }
}

// In lane coordinates; the extra pixel keeps a note of no length from giving an empty rectangle.
CRect CVeloLane::GetSelectRect(const CLaneItem& item) {
  CRect client(0, 0, 0, 0);
  if (GetSafeHwnd()) GetClientRect(&client);
  return CRect(TimeToX(item.time), ValueToYInRect(item.value), TimeToX(item.time + item.length) + 1,
               client.bottom + m_originY);
}

BOOL CVeloLane::PassesFilter(const CLaneItem& item) {
  const int filter = NoteFilter();
  return filter < 0 || item.bytes[0] == filter;
}

// Follows HitTest's order: tops are checked across the whole lane before any end, so the sizing
// arrow does not appear where a press would take a later bar's top. The early return keeps the
// base class from handling the move after the cursor is set.
void CVeloLane::OnMouseMove(UINT flags, CPoint point) {
  if (m_view && (m_view->m_tool == 0 || m_view->m_tool == 1)) {
    const CPoint p(point.x + m_originX, point.y + m_originY);
    bool onTop = false;
    for (const CLaneItem& item : m_items)
      if (PassesFilter(item) && GetPointRect(item.time, item.value).PtInRect(p)) onTop = true;
    if (!onTop)
      for (const CLaneItem& item : m_items)
        if (PassesFilter(item) && GetLengthRect(item).PtInRect(p)) {
          ::SetCursor(::LoadCursor(nullptr, IDC_SIZEWE));
          return;
        }
  }
  CLaneWnd::OnMouseMove(flags, point);
}
