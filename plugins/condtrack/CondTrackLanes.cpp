/*
 * Shows the events of the song's conductor track as thin horizontal lanes, one per kind of event,
 * with a loop bar and a position ruler built on the same base. A lane walks the current block,
 * keeps the events it accepts as time-ordered items, and reads each event again from the document
 * when it draws or tests a hit. Derived lanes supply the test, the label text and the view method
 * that edits their kind. Item, range and play line positions are unscrolled; m_originX is taken
 * off to get window coordinates. Reads happen inside a CDocAccess and changes inside a CDocEdit,
 * and both must report open before the document is used.
 */
#include "plugins/condtrack/CondTrackLanes.h"

#include <algorithm>
#include <iterator>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

#include "framework/doc/Lists.h"
#include "framework/doc/RepeatMark.h"
#include "framework/ui/EditorBars.h"
#include "framework/view/EditTools.h"
#include "framework/view/PaneTracker.h"
#include "interfaces/MPGuids.h"
#include "plugins/condtrack/CondTrackView.h"
#include "platform/afx/ui/Cursors.h"
#include "platform/afx/ui/Messages.h"
#include "platform/com/Com.h"
#include "platform/win32/CodePage.h"

namespace {

constexpr COLORREF kLaneBackground = RGB(123, 124, 135);
constexpr COLORREF kTopLine = RGB(164, 164, 179);
constexpr COLORREF kBottomRows = RGB(80, 82, 98);
constexpr COLORREF kSelectedText = RGB(0, 255, 213);

// The meta body of a data event: its bytes and length, null when it has none.
const BYTE* MetaData(const tagMPEVENT* r, DWORD* length) {
  // `*length` is left alone when null is returned, so callers start it at 0. The first byte of the
  // body is the meta type and the payload follows it, which is why the label code reads from index
  // 1.
  if (!r || !(r->kind & 0x100000) || !r->data || r->length == 0) return nullptr;
  *length = r->length;
  return r->data;
}

// Bit 0 of the state means playing; without a document or a state the answer is false.
bool IsPlaying(CPlugSysDoc* doc) {
  DWORD state = 0;
  return doc && doc->GetSongValueDD7(&state) && (state & 1);
}

}  // namespace

BEGIN_MESSAGE_MAP(CCondTrackLane, CLaneRollWnd)
  ON_WM_CREATE()
  ON_WM_CONTEXTMENU()
  ON_WM_MOUSEMOVE()
  ON_WM_HSCROLL()
  ON_WM_LBUTTONDBLCLK()
END_MESSAGE_MAP()

CCondTrackLane::CCondTrackLane(CCondTrackDoc* doc, CCondTrackView* view, BYTE metaType)
    : CLaneRollWnd(doc), m_metaType(metaType), m_view(view), m_doc(doc) {
  m_background = kLaneBackground;
  m_fixedHeight = condtrack::kLaneHeight;
}

// The lane owns the tools it made in OnCreate. m_currentTool only points at one of them, so it is
// cleared with them.
CCondTrackLane::~CCondTrackLane() {
  for (CTool* tool : m_tools) delete tool;
  m_tools.clear();
  m_currentTool = nullptr;
}

int CCondTrackLane::OnCreate(LPCREATESTRUCT cs) {
  if (CLaneRollWnd::OnCreate(cs) == -1) return -1;
  BuildItems();
  int points = 9;
  {
    CClientDC dc(this);
    // Measured with the font the DC starts with: a height of 20 gives 8 points, a height of 16
    // keeps 9.
    TEXTMETRIC tm{};
    if (dc.GetTextMetrics(&tm) && tm.tmHeight > 18) points = 8;
  }
  CreateLocalizedFont(&m_labelFont, points, this, 600, "\x82\x6c\x82\x72 \x82\x6f\x83\x53\x83\x56\x83\x62\x83\x4e", "Arial");
  {
    CClientDC dc(this);
    CFont* old = dc.SelectObject(&m_labelFont);
    TEXTMETRIC tm{};
    // HitTest uses this height for the clickable box of a label.
    if (dc.GetTextMetrics(&tm)) m_labelHeight = tm.tmHeight;
    dc.SelectObject(old);
  }
  // The order is the tool's number: 0 arrow, 1 pencil, 2 eraser. OnHint selects by these numbers,
  // so a new tool belongs at the end.
  m_tools.push_back(new CArrowTool(this, IDC_ARROW));
  m_tools.push_back(new CPenTool(this, condtrack::kPencilCursor));
  m_tools.push_back(new CEraserTool(this, condtrack::kEraserCursor));
  SelectTool(0);
  return 0;
}

// Gives an unscrolled x; callers subtract m_originX for a place in the window. Without a document
// both conversions give -1.
int CCondTrackLane::TimeToX(int ticks) { return m_doc ? m_doc->QueryViews1(ticks) : -1; }
int CCondTrackLane::XToTime(int x) { return m_doc ? m_doc->QueryViews2(x) : -1; }

// Takes a window x. The clamp turns a time before the song, or the -1 of a failed conversion, into
// 0 before snapping.
int CCondTrackLane::SnappedTimeAt(int x) { return SnapToGrid(std::max(0, XToTime(x + m_originX))); }

void CCondTrackLane::ScrollBy(int dx, int dy) {
  CLaneRollWnd::ScrollBy(dx, dy);
  // Only the line is placed anew: the scroll the editor asked for stays.
  int now = 0;
  if (!IsPlaying(m_doc) && m_doc && m_doc->GetCurrentTime(&now)) {
    m_playTime = now;
    m_playLineX = TimeToX(now);
  }
}

void CCondTrackLane::SetSourceBlock(POSITION track, POSITION block) {
  CLaneRollWnd::SetSourceBlock(track, block);
  if (m_doc) m_doc->SetCurrentBlock(track, block);
}

BOOL CCondTrackLane::AcceptsEvent(const tagMPEVENT* record) {
  DWORD length = 0;
  const BYTE* data = MetaData(record, &length);
  return data && data[0] == m_metaType;
}

void CCondTrackLane::BuildItems() {
  CLaneRollWnd::BuildItems();
  if (!m_doc) return;
  // The base version is called on purpose: the lane's own override would write the block back into
  // the document it was just read from.
  CLaneRollWnd::SetSourceBlock(m_doc->m_posCurTrack, m_doc->m_posCurBlock);
  CDocAccess access(m_doc);
  if (!access.IsOpen() || !m_block1) return;
  POSITION event = nullptr, next = nullptr;
  tagMPEVENT r{};
  if (!m_doc->GetFirstEventEx(m_track1, m_block1, &event, &r, &next, 0x180000)) return;
  while (event) {
    AddItem(&r, event, 0);
    if (!m_doc->GetNextEventEx(m_track1, m_block1, &event, &r, &next, 0x180000)) break;
  }
  ClearEventRecord(&r);
}

// Returns end() for an event this lane does not show. With items at 0, 480, 480 and 960, a new one
// at 480 goes after the second 480 and before 960.
CLaneRollWnd::Node CCondTrackLane::AddItem(const tagMPEVENT* record, POSITION event, int) {
  if (!AcceptsEvent(record)) return m_items.end();
  const int time = static_cast<int>(record->time);
  // The items stay in time order, an item after those of its time. Events mostly come in time
  // order (a rebuild walks the block), so the place is sought from the end: a rebuild is linear.
  auto at = m_items.end();
  while (at != m_items.begin() && std::prev(at)->time > time) --at;
  const Node node = m_items.insert(at, CLaneItem{time, event});
  AddPending(GetItemRect(&*node));
  // The new item may lie before the remembered first visible one, so the next draw must search
  // from the start.
  ResetDrawCache();
  return node;
}

// The rectangle runs from the event to the right edge, because the label's width is not measured
// here. In a window 400 wide, x = 150 gives 150 to 400, x = -20 gives 0 to 400, and x = 500 gives
// an empty rectangle. A null item means the whole window.
CRect CCondTrackLane::GetItemRect(const CLaneItem* item) {
  CRect client(0, 0, 0, 0);
  if (GetSafeHwnd()) GetClientRect(&client);
  if (!item) return client;
  const int x = TimeToX(item->time) - m_originX;
  return CRect(std::max(0, x), 0, std::max(x, static_cast<int>(client.right)), client.bottom);
}

// The label font must already be selected into the DC, or the width will not match what is drawn.
int CCondTrackLane::LabelWidth(CDC* dc, const CString& text) { return text.IsEmpty() ? 0 : dc->GetTextExtent(text).cx; }

void CCondTrackLane::Draw(CDC* dc, const CRect& clip) {
  CFont* old = dc->SelectObject(&m_labelFont);
  // m_drawStart holds only for draws that begin at or right of m_drawStartX: the items skipped
  // before it may reach into an area further left.
  if (clip.left + m_originX < m_drawStartX) ResetDrawCache();
  m_drawStartX = clip.left + m_originX;
  CRect client;
  GetClientRect(&client);
  if (clip.top <= 0) dc->FillSolidRect(clip.left, 0, clip.Width(), 1, kTopLine);
  if (clip.bottom >= client.bottom - 2) dc->FillSolidRect(clip.left, client.bottom - 2, clip.Width(), 2, kBottomRows);
  if (m_view) m_view->DrawGrid(dc, clip, FALSE);
  // Drawn after the grid, it covers the lower of the two rows filled above: in a window 15 high,
  // rows 13 and 14 are filled and row 14 then turns black.
  if (clip.bottom >= client.bottom) dc->FillSolidRect(clip.left, client.bottom - 1, clip.Width(), 1, RGB(0, 0, 0));
  dc->SetBkColor(m_background);
  DrawItems(dc, clip);
  CLaneRollWnd::Draw(dc, clip);
  dc->SelectObject(old);
}

// Draws in XOR mode, so a second call at the same x removes the mark. On the plain background the
// pen gives background ^ (background ^ 0x4BB4FF), which is 0x4BB4FF, or RGB(255, 180, 75).
void CCondTrackLane::DrawPlayMark(CDC* dc, int x, int top, int bottom) {
  CPen line(PS_SOLID, 1, m_background ^ 0x4BB4FF);
  CPen* old = dc->SelectObject(&line);
  const int mode = dc->SetROP2(R2_XORPEN);
  dc->MoveTo(x, top);
  dc->LineTo(x, bottom);
  dc->SetROP2(mode);
  dc->SelectObject(old);
}

void CCondTrackLane::DrawItems(CDC* dc, const CRect& rect) {
  if (!m_doc || m_items.empty()) return;
  // A negative end time is taken as no right limit.
  const int endTime = XToTime(m_originX + rect.right);
  const int firstTime = XToTime(0);
  CDocAccess access(m_doc);
  if (!access.IsOpen()) return;
  const COLORREF oldColour = dc->SetTextColor(RGB(255, 255, 255));
  dc->SetBkMode(TRANSPARENT);
  struct Selected {
    int x;
    CString text;
  };
  std::vector<Selected> selected;
  bool reached = false;
  Node node = m_drawStart != m_items.end() ? m_drawStart : m_items.begin();
  for (; node != m_items.end(); ++node) {
    if (endTime >= 0 && node->time > endTime) {
      // Nothing reached the area, so the next draw can begin at the first item beyond it.
      if (!reached) m_drawStart = node;
      break;
    }
    if (node->time < firstTime) continue;
    tagMPEVENT r{};
    if (!m_doc->GetEventEx(m_track1, m_block1, node->event, &r, 0)) break;
    // The label is built before the record is cleared, since it reads the record's data.
    const CString label = GetLabel(&r);
    const BOOL isSelected = (r.flags & 4) != 0;
    ClearEventRecord(&r);
    const int x = TimeToX(node->time) - m_originX;
    const int width = LabelWidth(dc, label);
    // A label that ends left of the area is skipped, not the end of the walk: a later one may
    // still reach in.
    if (x + width < rect.left) continue;
    if (!reached) {
      reached = true;
      m_drawStart = node;
    }
    // Selected labels are held back and drawn last, so they lie over their neighbours. HitTest
    // tries them first for the same reason.
    if (isSelected) selected.push_back({x, label});
    else if (!label.IsEmpty()) dc->TextOut(x + 1, 1, label);
  }
  dc->SetTextColor(kSelectedText);
  for (const Selected& s : selected)
    if (!s.text.IsEmpty()) dc->TextOut(s.x + 1, 1, s.text);
  dc->SetTextColor(oldColour);
}

// Finds the label under a window point and, on a press, also changes the selection. Returns null
// when no label is hit or the document cannot be opened; otherwise the caller owns the returned
// hit. The label font goes out of the DC again on each way out.
CRollHit* CCondTrackLane::HitTest(UINT flags, int x, int y) {
  if (!m_doc || !m_block1) return nullptr;
  const int t = XToTime(x + m_originX);
  CClientDC dc(this);
  CFont* old = dc.SelectObject(&m_labelFont);
  auto contains = [&](int time, const CString& label) {
    const int left = TimeToX(time) - m_originX;
    // An empty label has no width, and PtInRect leaves out the right edge, so such an event cannot
    // be hit.
    const CRect r(left, 0, left + LabelWidth(&dc, label), m_labelHeight);
    return r.PtInRect(CPoint(x, y));
  };
  POSITION hitEvent = nullptr;
  int hitTime = 0;
  DWORD hitFlags = 0;
  {
    CDocAccess access(m_doc);
    if (!access.IsOpen()) {
      dc.SelectObject(old);
      return nullptr;
    }
    // Selected labels lie on top, so they are hit first.
    POSITION event = nullptr, next = nullptr;
    tagMPEVENT r{};
    if (m_doc->GetFirstEventEx(m_track1, m_block1, &event, &r, &next, 0x803F0FFF)) {
      while (event) {
        if (AcceptsEvent(&r) && contains(static_cast<int>(r.time), GetLabel(&r))) {
          hitEvent = event;
          hitTime = static_cast<int>(r.time);
          hitFlags = 0x10;
          break;
        }
        if (!m_doc->GetNextEventEx(m_track1, m_block1, &event, &r, &next, 0x803F0FFF)) break;
      }
    }
    ClearEventRecord(&r);
    if (!hitEvent) {
      // Walked backwards because later labels are drawn over earlier ones: where two overlap, the
      // later one wins. Items after the clicked time are passed over, as a label begins at its
      // event.
      for (auto it = m_items.rbegin(); it != m_items.rend(); ++it) {
        if (it->time > t) continue;
        tagMPEVENT e{};
        if (!m_doc->GetEventEx(m_track1, m_block1, it->event, &e, 0)) break;
        const CString label = GetLabel(&e);
        ClearEventRecord(&e);
        if (contains(it->time, label)) {
          hitEvent = it->event;
          hitTime = it->time;
          hitFlags = 0x10;
          break;
        }
      }
    } else if ((flags & kHitPress) && (flags & MK_CONTROL)) {
      // Ctrl and a press on a selected label take it out of the selection. The read access is
      // ended before the edit is opened, and the hit returned carries only the event's id.
      access.End();
      CDocEdit edit(m_doc, "");
      if (!edit.IsOpen()) {
        dc.SelectObject(old);
        return nullptr;
      }
      m_doc->UnmarkEvent(m_track1, m_block1, hitEvent);
      dc.SelectObject(old);
      auto* none = new CLaneHit;
      none->id = {m_track1, m_block1, hitEvent};
      return none;
    }
  }
  dc.SelectObject(old);
  if (!hitEvent) return nullptr;
  // A press on an unselected label selects it. Without Ctrl the old selection is dropped first;
  // with Ctrl the event joins it. The new flags 0x10010 keep the bit 0x10, which GetHitForEdit
  // reads as "on a label".
  if ((flags & kHitPress) && !m_doc->IsEventSelected(m_track1, m_block1, hitEvent) && hitFlags == 0x10) {
    CDocEdit edit(m_doc, "");
    if (!edit.IsOpen()) return nullptr;
    if (!(flags & MK_CONTROL)) {
      m_doc->ClearSelection();
      m_doc->ClearEventSelection();
    }
    POSITION handle = hitEvent;
    m_doc->MarkEvent(m_track1, m_block1, &handle);
    hitFlags = 0x10010;
  }
  auto* hit = new CLaneHit;
  hit->id = {m_track1, m_block1, hitEvent};
  hit->flags = hitFlags;
  hit->x = x;
  hit->y = y;
  hit->time = hitTime;
  return hit;
}

// A negative left edge means there is no range. The end is exclusive: a range that snaps to 480
// and 960 marks an event at 480 but not one at 960.
void CCondTrackLane::SelectRange() {
  if (!m_doc || m_range.left < 0) return;
  const int from = SnapToGrid(std::max(0, XToTime(m_range.left)));
  const int to = SnapToGrid(std::max(0, XToTime(m_range.right)));
  CDocEdit edit(m_doc, "");
  if (!edit.IsOpen()) return;
  m_doc->ClearSelection();
  m_doc->ClearEventSelection();
  for (const CLaneItem& item : m_items) {
    if (item.time < from || item.time >= to) continue;
    POSITION handle = item.event;
    m_doc->MarkEvent(m_track1, m_block1, &handle);
  }
}

void CCondTrackLane::ResetRange() {
  CLaneRollWnd::ResetRange();
  // Makes the next DragRange set a new anchor.
  m_rangeAnchor = -1;
}

// The first call after ResetRange sets the anchor and an empty range; later calls span from the
// anchor to the pointer, in either direction. Anchored at 200, a drag to 140 gives 140 to 200, and
// a drag on to 260 gives 200 to 260.
void CCondTrackLane::DragRange(int x) {
  if (x < 0) x = 0;
  const int snapped = TimeToX(SnappedTimeAt(x));
  CRect client;
  GetClientRect(&client);
  const CRect before = m_range.left >= 0 ? CRect(m_range.left - m_originX, 0, m_range.right - m_originX + 1, client.bottom)
                                         : CRect(0, 0, 0, 0);
  if (m_rangeAnchor < 0) {
    m_rangeAnchor = snapped;
    m_range.SetRect(snapped, 0, snapped, 0xFFFF);
  } else {
    m_range.left = std::min(m_rangeAnchor, snapped);
    m_range.right = std::max(m_rangeAnchor, snapped);
  }
  CRect after(m_range.left - m_originX, 0, m_range.right - m_originX + 1, client.bottom);
  // The old and new ranges are repainted together, so a shrinking range leaves no trace.
  if (!before.IsRectEmpty()) after.UnionRect(&after, &before);
  InvalidateRect(&after, FALSE);
  UpdateWindow();
}

void CCondTrackLane::ClearRangeEverywhere() {
  if (m_doc) m_doc->InvalidateViewsRange(0, 0, 3);
}

// Only bits 0 (left) and 1 (right) start a scroll, and bits 2 and 3 are masked out: 0x0F is passed
// on as 0x03, while 0x04 alone does nothing.
void CCondTrackLane::SyncScroll(BYTE flags) {
  if ((flags & 3) && m_doc) m_doc->SyncViewsScroll(flags & 0xF3);
}

void CCondTrackLane::SetDragSource(int flag) {
  CLaneRollWnd::SetDragSource(flag);
  if (m_view) m_view->SetInternalDrag(static_cast<BYTE>(flag));
}

void CCondTrackLane::OnOwnBlock(CCondTrackTransform& transform) const {
  // The host need not list the conductor track first: the lane's own block is the one to use.
  if (!m_block1) return;
  transform.m_track = m_track1;
  transform.m_block = m_block1;
}

COleDataSource* CCondTrackLane::CreateDragSource(CRollHit*) {
  IStorage* storage = CreateMemoryStorage();
  if (!storage) return nullptr;
  CCondTrackTransform transform(m_doc);
  OnOwnBlock(transform);
  // On failure the storage is released here; on success it is handed to the data source.
  if (!transform.WriteToStorage(storage, 1)) {
    storage->Release();
    return nullptr;
  }
  return m_clipFormat.CreateDataSource(storage);
}

// Loads the data into a transform that is then thrown away; only whether it loads counts.
BOOL CCondTrackLane::CanAcceptData(COleDataObject* data) {
  IStorage* storage = m_clipFormat.GetStorage(data);
  if (!storage) return FALSE;
  CCondTrackTransform transform(m_doc);
  return transform.LoadFromStorage(storage, 1);
}

DROPEFFECT CCondTrackLane::OnDragEnter(COleDataObject* data, DWORD, int, int) {
  if (!CanAcceptData(data)) return DROPEFFECT_NONE;
  // Drop times are clamped to 0 or more, so -1 makes the first feedback differ from the last and
  // be drawn.
  m_lastDropTime = -1;
  return DROPEFFECT_MOVE;
}

DROPEFFECT CCondTrackLane::OnDragOver(COleDataObject* data, DWORD keyState, int x, int y) {
  if (!CanAcceptData(data)) return DROPEFFECT_NONE;
  DragAutoScroll(data, x, y);
  // Only a drag that began inside, without Ctrl, moves events; data from elsewhere is copied.
  return (!m_internalDrag || (keyState & MK_CONTROL)) ? DROPEFFECT_COPY : DROPEFFECT_MOVE;
}

void CCondTrackLane::ShowDragFeedback(COleDataObject* data, int x, int) {
  IStorage* storage = m_clipFormat.GetStorage(data);
  if (!storage) return;
  CCondTrackTransform transform(m_doc);
  if (!transform.LoadFromStorage(storage, 0)) return;
  const int drop = SnapToGrid(std::max(0, XToTime(x + m_originX)));
  // Nothing is redrawn while the pointer stays on the same grid step.
  if (drop == m_lastDropTime) return;
  ShowTimeAt(drop);
  m_lastDropTime = drop;
  EraseFeedback();
  CRect client;
  GetClientRect(&client);
  CClientDC dc(this);
  for (POSITION p = transform.m_events.GetHeadPosition(); p;) {
    const tagMPEVENT* e = transform.m_events.GetNext(p);
    // Event times in the dragged data count from the drop point: dropped at 1920, events at 0 and
    // 480 are shown at 1920 and 2400.
    const int at = TimeToX(drop + static_cast<int>(e->time)) - m_originX;
    const CRect line(at, 0, at, client.bottom);
    dc.DrawFocusRect(&line);
    m_feedback.AddTail(line);
  }
}

BOOL CCondTrackLane::OnDrop(COleDataObject* data, DROPEFFECT effect, int x, int) {
  if (!CanAcceptData(data)) return FALSE;
  CLaneRollWnd::OnDragLeave();
  return PasteAt(data, effect, SnapToGrid(std::max(0, XToTime(x + m_originX))));
}

// Serves OnDrop with the effect that names the edit; move is tested before copy, and neither means
// paste. The extra reference keeps the storage alive until the paste is over.
BOOL CCondTrackLane::PasteAt(COleDataObject* data, DROPEFFECT effect, int time) {
  IStorage* storage = m_clipFormat.GetStorage(data);
  if (!storage || !m_doc) return FALSE;
  storage->AddRef();
  CCondTrackTransform transform(m_doc);
  OnOwnBlock(transform);
  const UINT name = (effect & DROPEFFECT_MOVE) ? condtrack::kStrMoveEvent
                    : (effect & DROPEFFECT_COPY) ? condtrack::kStrCopy
                                                 : condtrack::kStrPaste;
  BOOL result = FALSE;
  {
    CDocEdit edit(m_doc, name);
    if (edit.IsOpen()) {
      // The dragged events go only once their copies are in: a refused insert loses nothing.
      CPtrList moved;
      // The list must be filled before the selection is cleared, since the selection is what tells
      // which events were dragged.
      if (effect & DROPEFFECT_MOVE) m_doc->CollectSelEvents(m_track1, m_block1, &moved);
      m_doc->ClearEventSelection();
      result = transform.PasteFromStorage(storage, time);
      if (result)
        for (POSITION p = moved.GetHeadPosition(); p;) m_doc->DeleteEvent(m_track1, m_block1, static_cast<POSITION>(moved.GetNext(p)));
    }
  }
  storage->Release();
  return result;
}

void CCondTrackLane::OnHint(const tagMPNOTIFY* record) {
  if (!record || record->kind != MPNOTIFY_VIEWCODE) return;
  // Only the low byte counts: 1 is the pencil, 2 the eraser, anything else the arrow. A value of
  // 0x102 therefore selects the eraser.
  const int code = static_cast<int>(record->value & 0xFF);
  const int tool = code == 1 ? 1 : code == 2 ? 2 : 0;
  if (m_view) m_view->m_tool = static_cast<BYTE>(tool);
  SelectTool(tool);
}

// Returns -1 when the document cannot be edited, else 1. A label under the point gives its event
// and that event's own time; an empty spot gives a null event and the snapped time, which callers
// pass on as an insertion.
int CCondTrackLane::GetHitForEdit(UINT flags, int x, int y, POSITION* event, int* time) {
  *event = nullptr;
  *time = 0;
  if (!m_doc) return -1;
  {
    CDocEdit edit(m_doc, "");
    if (!edit.IsOpen()) return -1;
    m_doc->ClearEventSelection();
  }
  // Without the press flag HitTest only looks, so the selection cleared above stays empty.
  std::unique_ptr<CRollHit> hit(HitTest(flags & ~kHitPress, x, y));
  auto* laneHit = dynamic_cast<CLaneHit*>(hit.get());
  if (laneHit && (laneHit->flags & 0x10)) {
    *event = laneHit->id.event;
    *time = laneHit->time;
  } else {
    *time = SnappedTimeAt(x);
  }
  return 1;
}

void CCondTrackLane::ShowTimeAt(int ticks) {
  int measure = 0, beat = 0;
  UINT tick = 0;
  if (!m_doc || !m_doc->TicksToPosition(ticks, &measure, &beat, &tick, MPTIME_TICKS, 0)) return;
  char text[48];
  // The longest text is two 11-character numbers, one of 10 and two colons, 34 characters and the
  // final zero, so 48 bytes are enough.
  std::snprintf(text, sizeof text, "%d:%d:%u", measure, beat, tick);
  m_doc->SetHostStatusText(0, text);
}

void CCondTrackLane::OnContextMenu(CWnd*, CPoint point) {
  if (!m_view) return;
  CPoint client = point;
  ScreenToClient(&client);
  // A menu opened from the keyboard arrives with the point (-1, -1); the clamp brings points left
  // of or above the lane to its edge.
  client.x = std::max<LONG>(0, client.x);
  client.y = std::max<LONG>(0, client.y);
  CPoint screen = client;
  ClientToScreen(&screen);
  const UINT command = m_view->TrackContextMenu(this, screen);
  if (!command) return;
  // Set before the command is sent, because SendMessage runs the view's handler before it returns.
  m_view->m_clickTime = SnappedTimeAt(client.x);
  m_view->SendMessage(WM_COMMAND, command, 0);
}

void CCondTrackLane::OnMouseMove(UINT flags, CPoint point) {
  ShowTimeAt(SnappedTimeAt(std::max<LONG>(0, point.x)));
  if (m_currentTool) m_currentTool->OnMouseMove(flags, point.x, point.y);
}

void CCondTrackLane::OnHScroll(UINT code, UINT, CScrollBar*) {
  if (code == SB_LINELEFT) SyncScroll(1);
  else if (code == SB_LINERIGHT) SyncScroll(2);
}

void CCondTrackLane::OnLButtonDblClk(UINT flags, CPoint point) {
  POSITION event = nullptr;
  int time = 0;
  if (GetHitForEdit(flags, point.x, point.y, &event, &time) < 0) return;
  OnEditAt(time, event);
}

void CCondTrackLane::InsertAt(int x, int) {
  if (m_view && m_edit) (m_view->*m_edit)(SnappedTimeAt(x), nullptr);
}

void CCondTrackLane::OnEditAt(int time, POSITION event) {
  // m_edit is a pointer to a view method, set in the constructors of the lanes that can be edited.
  // Where it is null, a double click or an insertion does nothing.
  if (m_view && m_edit) (m_view->*m_edit)(time, event);
}

// ---------------------------------------------------------------- the kinds

CTempoLane::CTempoLane(CCondTrackDoc* doc, CCondTrackView* view) : CCondTrackLane(doc, view, 0x51) {
  m_edit = &CCondTrackView::EditTempo;
}
CTimeSigLane::CTimeSigLane(CCondTrackDoc* doc, CCondTrackView* view) : CCondTrackLane(doc, view, 0x58) {
  m_edit = &CCondTrackView::EditTimeSignature;
}
CMarkerLane::CMarkerLane(CCondTrackDoc* doc, CCondTrackView* view) : CCondTrackLane(doc, view, 0x06) {
  m_edit = &CCondTrackView::EditMarker;
}
// Repeat and chord lanes both pass the MIDI sequencer-specific type 0x7F, so that byte cannot tell
// them apart; each overrides AcceptsEvent with its own test.
CRepeatLane::CRepeatLane(CCondTrackDoc* doc, CCondTrackView* view) : CCondTrackLane(doc, view, 0x7F) {
  m_edit = &CCondTrackView::EditRepeat;
}

// Reads up to four payload bytes, high byte first, as microseconds a quarter. The bytes 51 09 27
// C0 give 600000 and "100.00". A missing or zero value counts as 500000, shown as "120.00".
CString CTempoLane::GetLabel(const tagMPEVENT* record) {
  DWORD length = 0;
  const BYTE* data = MetaData(record, &length);
  DWORD micro = 0;
  if (data && length >= 2)
    for (DWORD i = 1; i < length && i < 5; ++i) micro = (micro << 8) | data[i];
  if (micro == 0) micro = 500000;
  CString text;
  text.Format("%.2f", 60000000.0 / micro);
  return text;
}

CString CTimeSigLane::GetLabel(const tagMPEVENT* record) {
  DWORD length = 0;
  const BYTE* data = MetaData(record, &length);
  CString text;
  // The denominator is stored as a power of two: 58 06 03 reads as 6 and 1 << 3, or "6/8". The
  // mask keeps the shift below 32.
  if (data && length > 2) text.Format("%d/%d", data[1], 1 << (data[2] & 31));
  return text;
}

CString CMarkerLane::GetLabel(const tagMPEVENT* record) {
  DWORD length = 0;
  const BYTE* data = MetaData(record, &length);
  if (!data || length < 2) return CString();
  // The length is given because the text in an event has no closing zero to rely on.
  return CString(reinterpret_cast<const char*>(data + 1), static_cast<int>(length - 1));
}

CChordLane::CChordLane(CCondTrackDoc* doc, CCondTrackView* view) : CCondTrackLane(doc, view, 0x7F) {
  m_edit = &CCondTrackView::EditChord;
  // Without the database the pointer stays null, and the lane then accepts no events and gives
  // empty labels.
  if (doc && !doc->GetDatabase(&m_database)) m_database = nullptr;
}
CChordLane::~CChordLane() {
  if (m_database) m_database->Release();
}
BOOL CChordLane::AcceptsEvent(const tagMPEVENT* record) {
  int kind = kZWKindChord;
  return m_database && record && m_database->IsKind(record, &kind) == S_OK;
}
CString CChordLane::GetLabel(const tagMPEVENT* record) {
  WCHAR* text = nullptr;
  if (!m_database || FAILED(m_database->GetText(record, &text, nullptr)) || !text) return CString();
  CString label = "|";
  label += zep::FromUtf16(text).c_str();
  label += " ";
  // The text comes in task memory and is freed here once it has been converted.
  CoTaskMemFree(text);
  return label;
}

BOOL CRepeatLane::AcceptsEvent(const tagMPEVENT* record) {
  return record && (record->kind & 0x100000) && IsRepeatMark(record->data, record->length);
}
CString CRepeatLane::GetLabel(const tagMPEVENT* record) {
  CString text;
  if (record) RepeatMarkText(record->data, record->length, &text);
  return text;
}

// ---------------------------------------------------------------- loop

BEGIN_MESSAGE_MAP(CLoopLane, CCondTrackLane)
  ON_WM_LBUTTONDOWN()
END_MESSAGE_MAP()

void CLoopLane::OnHint(const tagMPNOTIFY* record) {
  if (record && record->kind == MPNOTIFY_LOOP) {
    if (GetSafeHwnd()) Invalidate(FALSE);
    return;
  }
  CCondTrackLane::OnHint(record);
}

// Draws the loop as one bar per measure, cut at the measure starts. With measures of 1920 ticks, a
// loop from 960 to 5760 gives bars 960 to 1920, 1920 to 3840 and 3840 to 5760; the closing call
// then has no width and draws nothing. An equal start and end means no loop.
void CLoopLane::DrawItems(CDC* dc, const CRect& rect) {
  MPLOOP loop{};
  if (!m_doc || !m_doc->GetLoop(&loop) || loop.start == loop.end) return;
  const int a = XToTime(m_originX + rect.left);
  if (loop.end < a) return;
  const int c = XToTime(rect.right + m_originX);
  auto xOf = [&](int64_t t) { return TimeToX(static_cast<int>(t)) - m_originX; };
  // Finds the measure that holds t and asks for beat 1 of the next one. It fails if either
  // conversion does.
  auto measureStartAfter = [&](int64_t t, int64_t* out) {
    int m = 0, b = 0;
    UINT tick = 0;
    return m_doc->TicksToPosition(static_cast<int>(t), &m, &b, &tick, MPTIME_TICKS, 0) &&
           m_doc->PositionToTicks(m + 1, 1, 0, out, MPTIME_TICKS, 0);
  };
  CPen orange(PS_SOLID, 1, RGB(212, 128, 0));
  auto segment = [&](int x1, int x2) {
    // The bar stops short of x2, which leaves a gap between measures: for 100 to 150 the fill
    // covers 100 to 148 and the shadow 101 to 149. Anything narrower than two pixels is left out.
    if (!(x1 < x2 - 1)) return;
    dc->FillSolidRect(x1, 4, x2 - 1 - x1, 5, RGB(255, 168, 46));
    dc->FillSolidRect(x1 + 1, 9, x2 - x1 - 1, 2, RGB(0, 0, 0));
    dc->MoveTo(x2, 6);
    dc->LineTo(x2, 9);
    CPen* old = dc->SelectObject(&orange);
    dc->MoveTo(x1, 5);
    dc->LineTo(x2 - 1, 5);
    dc->MoveTo(x1, 7);
    dc->LineTo(x2 - 1, 7);
    dc->SelectObject(old);
  };
  // A loop that runs past the area ends one pixel beyond it, so its right end is not seen.
  const int endX = (c >= 0 && loop.end <= c) ? xOf(loop.end) : rect.right + 1;
  const int64_t from = std::max<int64_t>(loop.start, a);
  int64_t next = 0;
  if (!measureStartAfter(from, &next)) return;
  const int64_t until = c >= 0 ? std::min<int64_t>(loop.end, c) : loop.end;
  // The visible part has no measure start inside it, so a single bar is enough.
  if (next > until) {
    segment(xOf(loop.start), endX);
    return;
  }
  segment(xOf(loop.start), xOf(next));
  int64_t here = next;
  for (int guard = 0; guard < 100000; ++guard) {
    int64_t after = 0;
    // Stops when the next measure start no longer moves forward, which together with the counter
    // keeps the drawing from running on without end.
    if (!measureStartAfter(here, &after) || after <= here) return;
    if (after > until) break;
    segment(xOf(here), xOf(after));
    here = after;
  }
  segment(xOf(here), endX);
}

void CLoopLane::OnLButtonDown(UINT, CPoint point) {
  ClearRangeEverywhere();
  if (!m_doc) return;
  {
    // The edit lives only in this block, so it is closed before the mouse is tracked.
    CDocEdit edit(m_doc, "");
    if (!edit.IsOpen()) return;
    m_doc->ClearEventSelection();
  }
  SetFocus();
  ResetRange();
  // Sets the anchor at the pressed point; the tracker's reports then stretch the range from there.
  DragRange(point.x);
  struct Tracker : public CToolTracker {
    Tracker(CLoopLane* lane, const CRect& area) : CToolTracker(lane, area, 3, &Scroll, nullptr), m_lane(lane) {}
    static int Scroll(CRollWnd* pane, BYTE edges) {
      static_cast<CLoopLane*>(pane)->SyncScroll(edges);
      return edges;
    }
    void Report(int x, int) override { m_lane->DragRange(x); }
    CLoopLane* m_lane;
  };
  CRect client;
  GetClientRect(&client);
  Tracker tracker(this, client);
  tracker.TrackFrom(nullptr);
  // The range is read before ResetRange drops it. A click without a drag leaves both ends equal,
  // and DrawItems shows such a loop as none.
  MPLOOP loop{SnapToGrid(std::max(0, XToTime(m_range.left))), SnapToGrid(std::max(0, XToTime(m_range.right))), 0};
  m_doc->SetLoop(&loop);
  ResetRange();
  Invalidate(FALSE);
}

// ---------------------------------------------------------------- ruler

BEGIN_MESSAGE_MAP(CPositionRuler, CCondTrackLane)
  ON_WM_LBUTTONDOWN()
  ON_WM_LBUTTONDBLCLK()
END_MESSAGE_MAP()

void CPositionRuler::Draw(CDC* dc, const CRect& clip) {
  CRect client;
  GetClientRect(&client);
  if (clip.top <= 0) dc->FillSolidRect(clip.left, 0, clip.Width(), 1, kTopLine);
  if (clip.bottom >= client.bottom) dc->FillSolidRect(clip.left, client.bottom - 1, clip.Width(), 1, RGB(0, 0, 0));
  CFont* old = dc->SelectObject(&m_labelFont);
  dc->SetBkMode(TRANSPARENT);
  if (m_view) m_view->DrawGrid(dc, clip, TRUE);
  dc->SelectObject(old);
  // Comes last, since the XOR mark has to go over the finished picture to be removable.
  DrawPlayLine(dc, clip);
}

void CPositionRuler::DrawPlayMark(CDC* dc, int x, int, int) {
  CRect client;
  GetClientRect(&client);
  CPen pen(PS_SOLID, 1, m_background ^ 0x4BB4FF);
  CPen* old = dc->SelectObject(&pen);
  const int mode = dc->SetROP2(R2_XORPEN);
  dc->MoveTo(x, 0);
  // LineTo leaves out its end point, so in a ruler 22 high the line covers rows 0 to 7 and the
  // diamond begins below it. An overlap would cancel itself in XOR mode.
  dc->LineTo(x, client.bottom - 14);
  // Two triangles point away from row 15, each row two pixels narrower than the last: 12 pixels at
  // k = 0, 2 at k = 5 and none at k = 6.
  for (int k = 0; k < 7; ++k) {
    dc->MoveTo(x - 5 + k, 16 + k);
    dc->LineTo(x + 7 - k, 16 + k);
    dc->MoveTo(x - 5 + k, 14 - k);
    dc->LineTo(x + 7 - k, 14 - k);
  }
  dc->SetROP2(mode);
  dc->SelectObject(old);
}

// With scrolling off and no play scroll the ruler moves its mark itself and leaves the scroll
// position alone; otherwise the base lane does the work.
void CPositionRuler::SetPlayPosition(int ticks) {
  if (!(m_scrollOff && !m_playScroll)) {
    CCondTrackLane::SetPlayPosition(ticks);
    return;
  }
  m_playTime = ticks;
  const int x = TimeToX(ticks);
  if (x == m_playLineX) return;
  CRect client(0, 0, 0, 0);
  if (GetSafeHwnd()) GetClientRect(&client);
  const int oldX = m_playLineX;
  m_playLineX = x;
  if (!GetSafeHwnd()) return;
  // The margin of 7 takes in a mark just past the right edge, whose diamond reaches 5 pixels to
  // the left of x.
  if (x >= m_originX && x <= m_originX + client.Width() + 7) {
    CClientDC dc(this);
    // The first call removes the old mark and the second draws the new one. Equal positions
    // returned earlier, as the two would cancel out.
    DrawPlayMark(&dc, oldX - m_originX, 0, client.bottom);
    DrawPlayMark(&dc, x - m_originX, 0, client.bottom);
  } else {
    Invalidate(FALSE);
  }
}

void CPositionRuler::OnLButtonDown(UINT, CPoint point) {
  if (!m_doc) return;
  {
    CDocEdit edit(m_doc, "");
    if (!m_doc->IsEditOpen()) return;
    m_doc->ClearEventSelection();
  }
  m_doc->SetCurrentTime(SnappedTimeAt(point.x));
  // The other views are told of the drag by the last argument: 0 at the press, 1 for each reported
  // move, 2 once tracking is over.
  m_doc->InvalidateViewsRange(point.x, point.y, 0);
  struct Tracker : public CToolTracker {
    Tracker(CPositionRuler* ruler, const CRect& area) : CToolTracker(ruler, area, 3, &Scroll, nullptr), m_ruler(ruler) {}
    static int Scroll(CRollWnd* pane, BYTE edges) {
      static_cast<CPositionRuler*>(pane)->SyncScroll(edges);
      return edges;
    }
    void Report(int x, int y) override {
      m_ruler->Doc()->InvalidateViewsRange(x, y, 1);
      m_ruler->ShowTimeAt(m_ruler->SnappedTimeAt(x));
    }
    CPositionRuler* m_ruler;
  };
  CRect client;
  GetClientRect(&client);
  Tracker tracker(this, client);
  tracker.TrackFrom(nullptr);
  m_doc->InvalidateViewsRange(point.x, point.y, 2);
}

void CPositionRuler::OnLButtonDblClk(UINT, CPoint) {
  // Replaces the lanes' double click, which edits an event. The command is posted, so it runs
  // after this mouse message has been dealt with.
  if (CWnd* parent = GetParent()) parent->PostMessage(WM_COMMAND, condtrack::kCmdOpen, 0);
}
