/*
 * Shows the events of one kind in one block as a graph of values over time and turns mouse, menu
 * and clipboard actions into changes of the song. The base lane reads events into m_items, a list
 * sorted by time, which drawing, hit tests and selection walk; the kinds derived from it decide
 * which events belong, what value an event has and how a value is written back. Changes go to the
 * document inside a CDocEdit, and AddItem and UpdateItem bring the list in line with it. Drags and
 * the clipboard share one route: CreateDataSource packs the selected events and PasteEvents writes
 * them. m_dragFlags tells that route whether a drag moves time (1), value (2) or is not restricted
 * (3).
 */
#include "plugins/controllane/LaneWnd.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

#include "framework/doc/Lists.h"
#include "framework/doc/PlugModule.h"
#include "framework/section/PlugSysPropPage.h"
#include "framework/ui/DetectDrag.h"
#include "framework/view/CurveTracker.h"
#include "framework/view/EditCmd.h"
#include "framework/view/EditTools.h"
#include "interfaces/MPGuids.h"
#include "plugins/controllane/CtrlVw.h"
#include "plugins/controllane/LaneHeader.h"
#include "platform/afx/Map.h"
#include "platform/afx/ui/App.h"
#include "platform/afx/ui/Cursors.h"
#include "platform/afx/ui/Messages.h"
#include "platform/afx/ui/WindowDC.h"
#include "platform/com/Com.h"

namespace {

constexpr COLORREF kLaneBackground = RGB(76, 78, 99);
constexpr COLORREF kGraphColour = RGB(255, 106, 0);
constexpr COLORREF kSelectedColour = RGB(0, 255, 213);
constexpr COLORREF kValueLineColour = 0xC0C0C0;
// A block of this type refers to another block: SetSourceBlock keeps the target, CanEdit refuses
// to change the block, and the context menu greys everything but copy for it.
constexpr DWORD kLinkBlockType = 4;

// A successful block read hands over a task-memory name and a reference, so each one needs this
// call. The pointers are cleared, which makes a second call harmless.
void FreeBlock(_MPBLOCKINFO* b) {
  CoTaskMemFree(b->name);
  b->name = nullptr;
  if (b->attach) b->attach->Release();
  b->attach = nullptr;
}

void FreeTrack(_MPTRACKINFO* t) {
  CoTaskMemFree(t->name);
  t->name = nullptr;
  if (t->attach) t->attach->Release();
  t->attach = nullptr;
}

// The block's start (absolute ticks); FALSE when it cannot be read.
BOOL BlockStart(CPlugSysDoc* doc, POSITION track, POSITION block, int64_t* start, DWORD* type = nullptr) {
  _MPBLOCKINFO b{};
  // On failure start and type keep what the caller put there, so the result has to be checked
  // before either is used.
  if (!doc || !track || !block || !doc->GetBlock(track, block, &b, 0)) return FALSE;
  *start = b.start;
  if (type) *type = b.type;
  FreeBlock(&b);
  return TRUE;
}

// The conductor track's first block, where the conductor's events are; FALSE when the song has
// none. Inside a read bracket.
BOOL ConductorBlock(CPlugSysDoc* doc, POSITION* track, POSITION* block) {
  *track = *block = nullptr;
  // The song's first track counts as the conductor, whatever its type. When that track has no
  // block, track may already be set although the result is FALSE, so callers go by the result or
  // by block.
  POSITION next = nullptr, nextBlock = nullptr;
  _MPTRACKINFO t{};
  if (!doc || !doc->GetFirstTrack(track, &t, &next, MPFILTER_ALLTYPES) || !*track) return FALSE;
  FreeTrack(&t);
  _MPBLOCKINFO b{};
  if (!doc->GetFirstBlock(*track, block, &b, &nextBlock, MPFILTER_ALLTYPES) || !*block) return FALSE;
  FreeBlock(&b);
  return TRUE;
}

bool IsPlaying(CPlugSysDoc* doc) {
  DWORD state = 0;
  return doc && doc->GetSongValueDD7(&state) && (state & 1);
}

void FillRect(CDC* dc, const CRect& r, COLORREF colour) {
  CBrush brush(colour);
  dc->FillRect(&r, &brush);
}

// The selected events of a block, in time order.
std::vector<POSITION> SelectedEvents(CPlugSysDoc* doc, POSITION track, POSITION block) {
  // Positions are copied out so that callers can change the song while they walk them. The result
  // is empty without a document, without a selection or when the collection fails.
  std::vector<POSITION> out;
  CPtrList list;
  if (doc && doc->CollectSelEvents(track, block, &list))
    for (POSITION p = list.GetHeadPosition(); p;) out.push_back(static_cast<POSITION>(list.GetNext(p)));
  return out;
}

// Callback of the curve tracker for a pen that runs past an edge; RequestScroll picks out the
// edges that matter.
int ScrollForPen(CRollWnd* pane, BYTE edges) {
  if (auto* lane = dynamic_cast<CLaneWnd*>(pane)) lane->RequestScroll(edges);
  return 0;
}

// Callback of the trackers that shows time and value in the status bar. It ignores the coordinates
// it is given and reads the cursor itself, then adds the scroll origin, since XToTime and YToValue
// expect scrolled coordinates.
int ShowPenAt(CRollWnd* pane, int, int) {
  auto* lane = dynamic_cast<CLaneWnd*>(pane);
  if (!lane) return 0;
  CPoint p;
  ::GetCursorPos(&p);
  lane->ScreenToClient(&p);
  lane->ShowPosition(lane->XToTime(p.x + lane->m_originX));
  CString value;
  value.Format("%d", lane->YToValue(p.y + lane->m_originY));
  lane->Doc()->SetStatusText(1, value);
  return 0;
}

// Follows a drag that started in the lane: every cursor position is a drag over the lane, so
// that the outlines and the status bar follow the pointer. A pointer out of the lane ends it
// (the capture let go), with m_left set.
class CLaneDragTracker : public CToolTracker {
 public:
  CLaneDragTracker(CLaneWnd* lane, const CRect& area, COleDataObject* data)
      : CToolTracker(lane, area, 0, nullptr, nullptr), m_lane(lane), m_data(data) {}
  bool m_left = false;

 protected:
  void Report(int x, int y) override {
    // Once the pointer has left, further reports are dropped, so the outlines do not jump back
    // while the tracker winds down. TrackInternalDrag reads m_left to tell leaving from a
    // cancelled drag.
    if (!m_data || m_left) return;
    if (!m_area.PtInRect(CPoint(x, y))) {
      m_left = true;
      if (CWnd::GetCapture() == m_lane) ::ReleaseCapture();
      return;
    }
    // The state of Ctrl is read at each report, so pressing or releasing it in mid-drag switches
    // between the copy and the move cursor.
    m_lane->OnInternalDragMove(m_data, ::GetKeyState(VK_CONTROL) < 0 ? MK_CONTROL : 0, x, y);
  }

 private:
  CLaneWnd* m_lane;
  COleDataObject* m_data;
};

// The lanes' arrow: a point dragged in the value direction (or in any direction, where the
// lane drags only values) changes values; other drags and clicks as the framework's arrow.
class CCSArrowTool : public CArrowTool {
 public:
  explicit CCSArrowTool(CLaneWnd* lane) : CArrowTool(lane, IDC_ARROW), m_lane(lane) {}
  void OnLButtonDown(UINT flags, int x, int y) override {
    // PressHit may change the selection as part of the press and then marks the hit with
    // kHitPressSelected; the end of this method relies on that to avoid selecting twice.
    std::unique_ptr<CRollHit> hit(PressHit(flags, x, y));
    if (!hit) {
      TrackBand();
      return;
    }
    // A Ctrl press on a selected point takes it out of the selection and comes back with flags 0,
    // so the gesture ends here and does not select the point again.
    if (!(hit->flags & CRollHit::kPartMask)) return;
    int direction = 0;
    const BOOL moved = TrackDrag(&direction);
    auto* point = dynamic_cast<CLaneHit*>(hit.get());
    if (moved && point && (point->flags & kHitPoint) && (direction == 2 || m_lane->DragsValuesOnly())) {
      m_lane->DragValues(point, x, y);
      return;
    }
    BOOL dropped = FALSE;
    if (moved && point && (point->flags & kHitPoint)) {
      if (COleDataSource* source = m_lane->CreateDragSource(point)) {
        m_lane->SetDragSource(1);
        // Value 1 restricts the drag to time: OnDragEnter, ShowDragFeedback and OnDrop read it
        // while TrackInternalDrag runs. It has to go back to 3 afterwards, or drags arriving from
        // other windows would be restricted too.
        m_lane->m_dragFlags = 1;
        dropped = m_lane->TrackInternalDrag(source) != DROPEFFECT_NONE;
        m_lane->m_dragFlags = 3;
        m_lane->SetDragSource(0);
        delete source;
      }
    }
    // A click that moved nothing on a point the press did not select itself (one already
    // selected) makes it the selection, or with Ctrl adds it to the selection.
    if (dropped || (hit->flags & kHitPressSelected)) return;
    if (!(flags & MK_CONTROL)) {
      m_pane->SelectEvent(&hit->id, flags);
      return;
    }
    CDocEdit edit(m_lane->Doc(), "");
    POSITION event = hit->id.event;
    if (edit.Opened()) m_lane->Doc()->MarkEvent(hit->id.track, hit->id.block, &event);
  }

 private:
  CLaneWnd* m_lane;
};

// The lanes' pencil: a point dragged mostly sideways moves in time only, mostly up or down in
// value only (in value alone where the lane drags only values), as a drag between windows
// that a lane of another editor can take; other presses as the framework's pencil.
class CCSPenTool : public CPenTool {
 public:
  explicit CCSPenTool(CLaneWnd* lane) : CPenTool(lane, ctrllane::kPencilCursor), m_lane(lane) {}
  void OnLButtonDown(UINT flags, int x, int y) override {
    // The probe leaves out kHitPress, so it looks without touching the selection. The framework's
    // pencil takes over unless a point lies under the pointer; the real press follows only when
    // there is one.
    std::unique_ptr<CRollHit> probe(m_pane->HitTest(flags, x, y));
    auto* seen = dynamic_cast<CLaneHit*>(probe.get());
    if (!seen || !(seen->flags & kHitPoint)) {
      probe.reset();
      CPenTool::OnLButtonDown(flags, x, y);
      return;
    }
    probe.reset();
    std::unique_ptr<CRollHit> hit(PressHit(flags, x, y));
    auto* point = dynamic_cast<CLaneHit*>(hit.get());
    if (!point || !(point->flags & kHitPoint)) return;
    SetCursorForHit(hit.get());
    int direction = 0;
    BOOL dropped = FALSE;
    if (DetectDrag(m_lane, &direction)) {
      if (COleDataSource* source = m_lane->CreateDragSource(point)) {
        // The direction from DetectDrag serves directly as the drag flags, 1 for sideways and 2
        // for up or down. They are set before DoDragDrop because this lane's own drop handlers
        // read them during that call.
        m_lane->m_dragFlags = static_cast<BYTE>(m_lane->DragsValuesOnly() ? 2 : direction);
        m_lane->SetDragSource(1);
        dropped = source->DoDragDrop(DROPEFFECT_COPY | DROPEFFECT_MOVE | DROPEFFECT_LINK) != DROPEFFECT_NONE;
        m_lane->SetDragSource(0);
        m_lane->m_dragFlags = 3;
        delete source;
      }
    }
    // Whatever way the drag ended, outlines that are still on screen are removed here. A press
    // without a drop then counts as a click and selects the point.
    m_lane->OnDragLeave();
    if (!dropped && (hit->flags & CRollHit::kSelectable)) m_pane->SelectEvent(&hit->id, flags);
  }

 private:
  CLaneWnd* m_lane;
};

}  // namespace

// Clears records that carry an object or data of their own and leaves the others untouched; null
// is accepted. The record structure itself belongs to the caller.
void FreeLaneRecord(tagMPEVENT* record) {
  if (!record) return;
  if (record->attach || IsDataEventKind(record->kind) || record->kind == MPEVENT_AUDIO) ClearEventRecord(record);
}

// ---------------------------------------------------------------- the lane base

BEGIN_MESSAGE_MAP(CLaneWnd, CLaneRollWnd)
  ON_WM_CREATE()
  ON_WM_MOUSEMOVE()
  ON_WM_CONTEXTMENU()
  ON_WM_MEASUREITEM()
  ON_WM_DRAWITEM()
  ON_COMMAND_RANGE(ctrllane::kCmdArrow, ctrllane::kCmdEraser, &CLaneWnd::OnTool)
  ON_COMMAND(ctrllane::kCmdEditPoint, &CLaneWnd::OnEditPoint)
  ON_COMMAND(ctrllane::kCmdDelete, &CLaneWnd::OnDeleteCommand)
  ON_COMMAND_RANGE(ctrllane::kCmdJobFirst, ctrllane::kCmdJobLast, &CLaneWnd::OnJob)
  ON_COMMAND(ctrllane::kCmdFont, &CLaneWnd::OnFont)
  ON_WM_LBUTTONDBLCLK()
  ON_WM_VSCROLL()
  ON_COMMAND(ctrllane::kCmdCopy, &CLaneWnd::OnCopy)
  ON_COMMAND(ctrllane::kCmdCut, &CLaneWnd::OnCut)
  ON_COMMAND(ctrllane::kCmdPaste, &CLaneWnd::OnPaste)
END_MESSAGE_MAP()

CLaneWnd::CLaneWnd(CCtrlDoc* doc) : CLaneRollWnd(doc), m_doc(doc) { m_background = kLaneBackground; }

CLaneWnd::~CLaneWnd() {
  // The lane owns its tools, and m_currentTool refers to one of them, so it is cleared together
  // with the list.
  for (CTool* tool : m_tools) delete tool;
  m_tools.clear();
  m_currentTool = nullptr;
}

BOOL CLaneWnd::CreateLane(CCtrlVw* view, CLaneHeader* header, const CRect& r, UINT id) {
  // Set before the pane is created: OnCreate runs inside that call and takes the current tool from
  // m_view.
  m_view = view;
  m_header = header;
  if (!view || !CreatePane(view, r.left, r.top, r.Width(), r.Height(), WS_CHILD | WS_VISIBLE | WS_HSCROLL)) return FALSE;
  SetDlgCtrlID(static_cast<int>(id));
  return TRUE;
}

int CLaneWnd::OnCreate(LPCREATESTRUCT cs) {
  if (CLaneRollWnd::OnCreate(cs) == -1) return -1;
  // The order is a contract: 0 arrow, 1 pencil, 2 eraser. The view's m_tool, OnHint and the check
  // mark in the context menu use the same numbers.
  m_tools.push_back(new CCSArrowTool(this));
  m_tools.push_back(new CCSPenTool(this));
  m_tools.push_back(new CEraserTool(this, ctrllane::kEraserCursor));
  SelectTool(m_view ? m_view->m_tool : 0);
  return 0;
}

CString CLaneWnd::UndoName(UINT id) {
  CString name;
  name.LoadString(id);
  return name;
}

// ---- items

void CLaneWnd::SetSourceBlock(POSITION track, POSITION block) {
  // Binds the lane to a block and empties it but reads no events; LoadItems does that after
  // calling this method.
  ClearItems();
  m_track1 = track;
  m_block1 = block;
  m_linkTrack = m_linkBlock = nullptr;
  _MPBLOCKINFO b{};
  if (m_doc && track && block && m_doc->GetBlock(track, block, &b, 0)) {
    if (b.type == kLinkBlockType) {
      m_linkTrack = b.linkTrack;
      m_linkBlock = b.linkBlock;
    }
    FreeBlock(&b);
  }
}

void CLaneWnd::ClearItems() {
  m_items.clear();
  // DrawItems resumes from the list node in m_drawStart, so every change of m_items has to reset
  // the cache and m_drawValue with it. Otherwise the next paint could start from a node that is
  // gone.
  ResetDrawCache();
  m_drawValue = INT_MAX;
  m_currentSelected = nullptr;
  if (GetSafeHwnd()) Invalidate(FALSE);
}

void CLaneWnd::Reload() {
  if (m_doc) LoadItems(m_track1, m_block1, MPFILTER_ALLKINDS);
}

void CLaneWnd::LoadItems(POSITION track, POSITION block, DWORD filter) {
  // Comes before the checks, so a load that fails leaves an empty lane instead of the events of
  // the previous block.
  SetSourceBlock(track, block);
  if (!m_doc || !track || !block) return;
  CDocAccess access(m_doc);
  int64_t start = 0;
  if (!access.IsOpen() || !BlockStart(m_doc, track, block, &start)) return;
  POSITION event = nullptr, next = nullptr;
  tagMPEVENT r{};
  BOOL ok = m_doc->GetFirstEventEx(track, block, &event, &r, &next, filter);
  while (ok && event) {
    // Events carry times relative to their block while items hold absolute ticks: an event at 480
    // in a block that starts at 1920 becomes an item at 2400. AddItem and UpdateItem expect the
    // absolute time.
    r.time += start;
    AddItem(&r, event, 1);
    ok = m_doc->GetNextEventEx(track, block, &event, &r, &next, filter);
  }
  FreeLaneRecord(&r);
}

BOOL CLaneWnd::AcceptsEvent(const tagMPEVENT* record) {
  // The null test and the channel test come before IsLaneEvent, which reads the record without
  // checking it.
  return record && AcceptsChannel(record->channel) && IsLaneEvent(record);
}

CLaneRollWnd::Node CLaneWnd::AddItem(const tagMPEVENT* record, POSITION event, int append) {
  // Callers recognise a record of another kind or channel by the end iterator. Nothing has been
  // changed in that case.
  if (!AcceptsEvent(record)) return m_items.end();
  ResetDrawCache();
  m_drawValue = INT_MAX;
  CLaneItem item{static_cast<int>(record->time), event};
  FillItem(item, record);
  // A load appends into the list it has just emptied and repaints the whole lane: neither the
  // search for an older item of the event nor a rectangle per item is needed there.
  if (append) {
    // Appending relies on the document delivering a block's events in time order. The list has to
    // stay sorted, because HitTest, SelectInRect and DrawItems stop at the first item past their
    // range.
    m_items.push_back(item);
    if (record->flags & 4) ShowSelectedValue(m_track1, m_block1);
    return std::prev(m_items.end());
  }
  // An event has at most one item, so an older one is taken out before the new one goes in.
  if (const Node old = FindItem(event); old != m_items.end()) m_items.erase(old);
  // Finds the place behind all items of the same time: with items at 0, 480, 480 and 960, a new
  // one at 480 lands just before 960.
  const auto at = std::upper_bound(m_items.begin(), m_items.end(), item.time,
                                   [](int t, const CLaneItem& i) { return t < i.time; });
  const Node node = m_items.insert(at, item);
  AddPending(GetEntryRect(*node));
  if (record->flags & 4) ShowSelectedValue(m_track1, m_block1);
  return node;
}

BOOL CLaneWnd::UpdateItem(POSITION event, int, const tagMPEVENT* record) {
  const Node node = FindItem(event);
  // An event the list does not hold is treated as new. This covers an event that only now became
  // one of the lane's, through a changed channel or controller.
  if (node == m_items.end()) return AddItem(record, event, 0) != m_items.end();
  ResetDrawCache();
  m_drawValue = INT_MAX;
  // The old area is queued while the item is still in the list, since GetEntryRect looks up its
  // successor there. The new area follows after the insertion, so both places are repainted.
  AddPending(GetEntryRect(*node));
  if (!AcceptsEvent(record)) {
    m_items.erase(node);
    return TRUE;
  }
  // A changed time refiles the item.
  CLaneItem item{static_cast<int>(record->time), event};
  FillItem(item, record);
  m_items.erase(node);
  const auto at = std::upper_bound(m_items.begin(), m_items.end(), item.time,
                                   [](int t, const CLaneItem& i) { return t < i.time; });
  const Node added = m_items.insert(at, item);
  AddPending(GetEntryRect(*added));
  // The header shows the value of the current selected event, so it changes only when that very
  // event did.
  if (m_currentSelected == event && m_header) m_header->SetValue(added->value);
  return TRUE;
}

void CLaneWnd::OnHint(const tagMPNOTIFY* record) {
  if (!record || record->kind != ctrllane::kToolHint) return;
  // The low byte holds the tool: 1 pencil, 2 eraser, anything else the arrow. A value of 0x0102
  // therefore picks the eraser. The view's copy is what lanes created later start with.
  const int code = static_cast<int>(record->value & 0xFF);
  const int tool = code == 1 ? 1 : code == 2 ? 2 : 0;
  if (m_view) m_view->m_tool = static_cast<BYTE>(tool);
  SelectTool(tool);
}

// ---- what the kinds share

CString CLaneWnd::FormatSubValue(int value) {
  CString text;
  text.Format("%d", value);
  return text;
}

BOOL CLaneWnd::AcceptsChannel(DWORD channel) {
  // A negative channel in the view, or no view, means no filter. With channel 3 only events of
  // channel 3 pass.
  const int own = m_view ? m_view->m_channel : -1;
  return own < 0 || static_cast<DWORD>(own) == channel;
}

CRect CLaneWnd::GetValueRect() const {
  CRect r(0, 0, 0, 0);
  if (GetSafeHwnd()) GetClientRect(&r);
  // The margin of four pixels leaves room for the point boxes, which reach four pixels above and
  // below their value, at both ends of the range.
  r.top += 4;
  r.bottom -= 4;
  return r;
}

int CLaneWnd::ValueToY(int value) const {
  const CRect r = GetValueRect();
  // The range is divided into one step per value. With 0 to 127 and a rectangle from 4 to 132,
  // value 64 lies at 132 - 64 * 128 / 128 = 68 and value 127 at 5. The top line itself belongs to
  // 128, one past the maximum, which DrawGrid uses for its last line.
  const int n = m_max - m_min + 1;
  if (n == 0) return r.bottom;
  const int y = r.bottom - std::abs(value - m_min) * (r.bottom - r.top) / n;
  return std::clamp(y, static_cast<int>(r.top), static_cast<int>(r.bottom));
}

// Same scale as ValueToY but without limits, so a value out of range lies outside the rectangle
// instead of sticking to its edge. Points, graph and drag outlines use this one.
int CLaneWnd::ValueToYInRect(int value) const {
  const CRect r = GetValueRect();
  const int n = m_max - m_min + 1;
  if (n == 0) return r.bottom;
  return r.bottom - (value - m_min) * (r.bottom - r.top) / n;
}

int CLaneWnd::YToValue(int y) const {
  const CRect r = GetValueRect();
  // At or above the top edge the maximum is returned directly, which also keeps a rectangle of no
  // height out of the division below. Below the bottom edge the clamp yields the minimum. In a
  // rectangle from 4 to 132 with 0 to 127, y 68 gives 128 * 64 / 128 = 64.
  if (r.bottom == r.top || y <= r.top) return m_max;
  const int n = m_max - m_min + 1;
  return std::clamp(m_min + n * (r.bottom - y) / (r.bottom - r.top), m_min, m_max);
}

// Both conversions work in scrolled coordinates: a client x needs m_originX added before XToTime,
// and a result of TimeToX needs it subtracted before drawing. Without a document the answer is -1.
int CLaneWnd::TimeToX(int ticks) { return m_doc ? m_doc->QueryViews1(ticks) : -1; }
int CLaneWnd::XToTime(int x) { return m_doc ? m_doc->QueryViews2(x) : -1; }

// A box of nine by nine pixels centred on the point, in scrolled coordinates: x 100 covers the
// pixels 96 to 104. Painting shifts it by the origin, and hit tests shift the pointer instead.
CRect CLaneWnd::GetPointRect(int time, int value) {
  const int x = TimeToX(time), y = ValueToYInRect(value);
  return CRect(x - 4, y - 4, x + 5, y + 5);
}

CRect CLaneWnd::GetEntryRect(const CLaneItem& item) {
  CRect client(0, 0, 0, 0);
  if (GetSafeHwnd()) GetClientRect(&client);
  const int x = TimeToX(item.time) - m_originX;
  // A value holds until the next event, so the area to repaint runs that far: an item at x 100
  // whose successor lies at 180 covers 96 to 181 over the full height. The last item, or an event
  // without an item, reaches to the right edge. Unlike GetPointRect the result is in client
  // coordinates.
  Node self = FindItem(item.event);
  if (self == m_items.end() || std::next(self) == m_items.end()) return CRect(x - 4, client.top, client.right, client.bottom);
  const int nextX = TimeToX(std::next(self)->time) - m_originX;
  if (nextX < 0) return CRect(0, 0, 0, 0);
  return CRect(x - 4, client.top, nextX + 1, client.bottom);
}

int CLaneWnd::GetNewEventChannel() {
  const int own = m_view ? m_view->m_channel : -1;
  _MPTRACKINFO t{};
  if (!m_doc || !m_track1 || !m_doc->GetTrack(m_track1, &t, 0)) return own < 0 ? 0 : own;
  const int channel = static_cast<int>(t.channel);
  FreeTrack(&t);
  // A track channel from 0 to 15 wins over the view's filter. A track without a usable channel
  // falls back to the filter, and without a filter to channel 0.
  if (channel == -1 || channel < 0 || channel > 15) return own < 0 ? 0 : own;
  return channel;
}

void CLaneWnd::ShowPosition(int time) {
  int measure = 0, beat = 0;
  UINT tick = 0;
  if (!m_doc || time < 0 || !m_doc->TicksToPosition(time, &measure, &beat, &tick, MPTIME_TICKS, 0)) return;
  CString text;
  text.Format("%d:%d:%d", measure, beat, static_cast<int>(tick));
  m_doc->SetStatusText(0, text);
}

void CLaneWnd::ShowSelectedValue(POSITION track, POSITION block) {
  // A null track skips this test and refreshes in any case; news about another block is ignored.
  if (track && (track != m_track1 || block != m_block1)) return;
  m_currentSelected = nullptr;
  if (!m_doc || !m_track1) return;
  CDocAccess access(m_doc);
  if (!access.IsOpen()) return;
  POSITION event = nullptr, next = nullptr;
  tagMPEVENT r{};
  BOOL ok = m_doc->GetFirstEventEx(m_track1, m_block1, &event, &r, &next, MPFILTER_SELECTED | MPFILTER_ALLKINDS);
  while (ok && event) {
    // Selected events of other kinds or channels are passed over; the first one the lane accepts
    // supplies the header's value. When there is none, m_currentSelected stays null and the header
    // keeps the value it shows.
    if (AcceptsEvent(&r)) {
      m_currentSelected = event;
      if (m_header) m_header->SetValue(GetEventValue(&r));
      break;
    }
    ok = m_doc->GetNextEventEx(m_track1, m_block1, &event, &r, &next, MPFILTER_SELECTED | MPFILTER_ALLKINDS);
  }
  FreeLaneRecord(&r);
  if (GetSafeHwnd()) Invalidate(FALSE);
}

// ---- drawing

void CLaneWnd::ScrollBy(int dx, int dy) {
  CLaneRollWnd::ScrollBy(dx, dy);
  int now = 0;
  // While the song is stopped the play line is placed again for the new scroll position; during
  // playback its position is left alone here.
  if (!IsPlaying(m_doc) && m_doc && m_doc->GetCurrentTime(&now)) {
    m_playTime = now;
    m_playLineX = TimeToX(now);
  }
}

void CLaneWnd::DrawGrid(CDC* dc, const CRect& rect) {
  CPen pen(PS_SOLID, 1, kValueLineColour);
  CPen* old = dc->SelectObject(&pen);
  const int n = m_max - m_min + 1;
  // Five lines divide the range into quarters: for 0 to 127 they lie at 0, 32, 64, 96 and 128, the
  // last one on the top edge. Lines above the painted area are skipped.
  for (int k = 0; k <= 4; ++k) {
    const int y = ValueToY(m_min + k * n / 4) - m_originY;
    if (y < rect.top) continue;
    dc->MoveTo(rect.left, y);
    dc->LineTo(rect.right, y);
  }
  dc->SelectObject(old);
}

void CLaneWnd::Draw(CDC* dc, const CRect& clip) {
  // The cached start of DrawItems is good only for areas at or to the right of the one it was made
  // for, because the walk never goes back. An area further left starts from the head of the list
  // again.
  if (clip.left + m_originX < m_drawStartX) {
    ResetDrawCache();
    m_drawValue = INT_MAX;
  }
  m_drawStartX = clip.left + m_originX;
  FillRect(dc, clip, m_background);
  if (m_view) m_view->DrawLaneBackground(dc, clip);
  DrawGrid(dc, clip);
  {
    // DrawItems asks the document which events are selected, so it runs inside a read bracket; the
    // bracket is closed before the framework draws on top.
    CDocAccess access(m_doc);
    if (access.IsOpen()) DrawItems(dc, clip);
  }
  CLaneRollWnd::Draw(dc, clip);
}

// ---- editing

void CLaneWnd::RequestScroll(BYTE flags) {
  // Bits 0 and 1 are the vertical edges, as OnVScroll sends them. Bits 2 and 3 are masked out:
  // edges 0x05 scroll as 1, and 0x04 alone does nothing.
  if (!(flags & 3) || !m_doc) return;
  m_doc->SyncViewsScroll(flags & ~0x0C);
}

void CLaneWnd::OnVScroll(UINT code, UINT, CScrollBar*) {
  if (code == SB_LINEUP) RequestScroll(1);
  else if (code == SB_LINEDOWN) RequestScroll(2);
}

int CLaneWnd::SelectAtDoubleClick(UINT flags, int x, int y, POSITION* handle) {
  *handle = nullptr;
  {
    // This edit is closed at the end of its block, before the hit test, which opens an edit of its
    // own to select the point. The result is the point's time, the snapped time in empty space, or
    // -1 when the song cannot be edited.
    CDocEdit edit(m_doc, "");
    if (!edit.Opened()) return -1;
    m_doc->ClearEventSelection();
  }
  std::unique_ptr<CRollHit> hit(HitTest(flags | kHitPress, x, y));
  auto* point = dynamic_cast<CLaneHit*>(hit.get());
  if (!point || !(point->flags & kHitPoint)) return SnappedTimeAt(x);
  *handle = point->id.event;
  return point->time;
}

int CLaneWnd::SnappedTimeAt(int x) { return SnapToGrid(std::max(0, XToTime(x + m_originX))); }

CLaneHit* CLaneWnd::FindItemAt(int from, int to, int x, int y, CMapPtrToPtr* seen) {
  // Selected points are tried ahead of the others because DrawItems paints them on top, so a click
  // takes the point the user sees. Their data comes from the document and not from m_items.
  for (POSITION e : SelectedEvents(m_doc, m_track1, m_block1)) {
    tagMPEVENT r{};
    if (!m_doc->GetEventEx(m_track1, m_block1, e, &r, 0)) continue;
    int64_t start = 0;
    BlockStart(m_doc, m_track1, m_block1, &start);
    const int time = static_cast<int>(r.time + start);
    const bool lane = AcceptsEvent(&r);
    const int value = lane ? GetEventValue(&r) : 0;
    FreeLaneRecord(&r);
    if (!lane) continue;
    // Noted before the time test, so that seen also holds selected events far from the pointer. If
    // nothing is hit, it lists every selected event of the lane that could be read. The caller
    // deletes a returned hit.
    if (seen) seen->SetAt(e, e);
    if (time < from || time > to) continue;
    if (!GetPointRect(time, value).PtInRect(CPoint(x + m_originX, y + m_originY))) continue;
    auto* hit = new CLaneHit;
    hit->id = MPOBJECTID{m_track1, m_block1, e};
    hit->flags = kHitPoint;
    hit->value = value;
    hit->x = x;
    hit->y = y;
    hit->time = time;
    return hit;
  }
  return nullptr;
}

CRollHit* CLaneWnd::HitTest(UINT flags, int x, int y) {
  if (!m_doc || !m_track1) return nullptr;
  const int from = std::max(0, XToTime(m_originX + x - GetHitSlop()));
  const int to = XToTime(m_originX + x + 4);
  CMapPtrToPtr seen;
  {
    CDocAccess access(m_doc);
    if (!access.IsOpen()) return nullptr;
    if (CLaneHit* hit = FindItemAt(from, to, x, y, &seen)) {
      // Ctrl on a selected point takes it out of the selection. The read bracket ends first so
      // that the edit can be opened, and flags 0 tells the tool that there is nothing left to drag
      // or select.
      if ((flags & kHitPress) && (flags & MK_CONTROL)) {
        access.End();
        CDocEdit edit(m_doc, "");
        POSITION e = hit->id.event;
        m_doc->UnmarkEvent(m_track1, m_block1, e);
        hit->flags = 0;
      }
      return hit;
    }
  }
  const CPoint p(x + m_originX, y + m_originY);
  // Walks backwards because later items are painted over earlier ones. Items right of the pointer
  // are skipped, and the walk stops at the first one too far left, which the order by time allows.
  for (auto it = m_items.rbegin(); it != m_items.rend(); ++it) {
    if (it->time > to) continue;
    const CRect r = GetPointRect(it->time, it->value);
    if (it->time < from || r.right < p.x) break;
    if (!r.PtInRect(p)) continue;
    auto* hit = new CLaneHit;
    hit->id = MPOBJECTID{m_track1, m_block1, it->event};
    hit->flags = kHitPoint;
    hit->value = it->value;
    hit->x = x;
    hit->y = y;
    hit->time = it->time;
    void* dummy = nullptr;
    // Pressing an unselected point makes it the whole selection, or with Ctrl adds it. A hit test
    // without kHitPress, as for a double click or the pencil's probe, changes nothing.
    if ((flags & kHitPress) && !seen.Lookup(it->event, dummy)) {
      CDocEdit edit(m_doc, "");
      if (!(flags & MK_CONTROL)) m_doc->ClearEventSelection();
      POSITION e = it->event;
      m_doc->MarkEvent(m_track1, m_block1, &e);
      hit->flags = kHitSelected;
    }
    return hit;
  }
  return nullptr;
}

void CLaneWnd::TrackRubberBand(int x, int y) {
  // A negative anchor means that a new band begins; the first call only fixes the corner. The
  // anchor is kept in scrolled coordinates, so it stays on its events when the lane scrolls during
  // the drag.
  if (m_bandAnchorX < 0) {
    m_bandAnchorX = TimeToX(XToTime(m_originX + x));
    m_bandAnchorY = m_originY + y;
    m_range = CRect(m_bandAnchorX, m_bandAnchorY, m_bandAnchorX, m_bandAnchorY);
    return;
  }
  // The old band and the new one are repainted together; otherwise a shrinking band would leave
  // its former edge behind.
  const CRect old = VisibleRange();
  CRect band(m_bandAnchorX, m_bandAnchorY, TimeToX(XToTime(m_originX + std::max(x, 0))), m_originY + std::max(y, 0));
  band.NormalizeRect();
  m_range = band;
  const CRect now = VisibleRange();
  CRect update;
  update.UnionRect(&old, &now);
  if (GetSafeHwnd()) InvalidateRect(&update, FALSE);
}

void CLaneWnd::DragValues(const CLaneHit* point, int x, int y) {
  if (!CanEdit()) return;
  CRect client;
  GetClientRect(&client);
  // The selected points are outlined at the value under the cursor; without their data (the
  // event cannot be read) the drag still runs, the status bar showing where the cursor is.
  std::unique_ptr<COleDataSource> source(CreateDataSource(point));
  // Declared after the source and therefore destroyed before it: the data object is attached
  // without ownership and has to let go while the source is still there.
  COleDataObject data;
  if (source) data.Attach(source->GetDataObject(), FALSE);
  m_dragFlags = 2;
  CLaneDragTracker outlines(this, client, &data);
  CPaneTracker cursor(this, client, 0, nullptr, &ShowPenAt);
  CPaneTracker& tracker = source ? static_cast<CPaneTracker&>(outlines) : cursor;
  POINT end{x, y};
  const BOOL ended = tracker.Track(x, y, &end);
  EraseFeedback();
  m_dragFlags = 3;
  if (!ended) return;
  // The shift is measured from the grabbed point: one with value 60 released at 72 moves every
  // selected event of the lane by 12. A release at the same value changes nothing and leaves no
  // edit behind.
  const int delta = YToValue(end.y + m_originY) - point->value;
  if (delta != 0) ShiftSelectedValues(delta);
}

void CLaneWnd::OnRangeSelected() {
  if (m_range.left >= 0) SelectInRect(m_range);
  // The negative anchors make the next call of TrackRubberBand start a new band.
  m_bandAnchorX = m_bandAnchorY = -1;
}

void CLaneWnd::SelectInRect(const CRect& band) {
  const int t1 = XToTime(band.right);
  std::vector<POSITION> events;
  for (const CLaneItem& item : m_items) {
    // The list is sorted by time, so nothing behind the band's right edge needs a look.
    if (item.time >= t1) break;
    const CRect r = GetSelectRect(item);
    if (r.left > band.right) break;
    CRect meet;
    if (PassesFilter(item) && meet.IntersectRect(&r, &band)) events.push_back(item.event);
  }
  SelectOnly(events);
}

void CLaneWnd::SelectAllOfKind() {
  // Takes every item of the lane, including those that PassesFilter would keep out of a rubber
  // band.
  std::vector<POSITION> events;
  for (const CLaneItem& item : m_items) events.push_back(item.event);
  SelectOnly(events);
}

void CLaneWnd::SelectOnly(const std::vector<POSITION>& events) {
  // The song tells the lanes of each change while the edit is open and a lane may load its
  // items anew: the events are gathered first, never marked while walking the items.
  CDocEdit edit(m_doc, "");
  if (!edit.Opened()) return;
  m_doc->ClearEventSelection();
  for (POSITION e : events) m_doc->MarkEvent(m_track1, m_block1, &e);
}

// Selects through the document by event kind, so it also reaches events of that kind which the
// lane does not list, for example those of other channels.
void CLaneWnd::SelectKindInBlock(DWORD kind) {
  CDocEdit edit(m_doc, "");
  if (!edit.Opened()) return;
  m_doc->ClearEventSelection();
  m_doc->SelectBlockEvents(m_track1, m_block1, kind);
}

BOOL CLaneWnd::CanEdit() {
  if (!m_doc) return FALSE;
  DWORD type = 0;
  int64_t start = 0;
  {
    // The read bracket is closed before the message box below, which runs a message loop of its
    // own. Since a link block brings up that box, this is a check for the start of an action and
    // not for repeated polling.
    CDocAccess access(m_doc);
    if (!access.IsOpen() || !BlockStart(m_doc, m_track1, m_block1, &start, &type)) return FALSE;
  }
  if (type == kLinkBlockType) {
    CString text;
    text.LoadString(ctrllane::kStrLinkBlock);
    AfxMessageBox(text, MB_OK);
    return FALSE;
  }
  return TRUE;
}

void CLaneWnd::DeleteSelection() {
  if (CanEdit()) CLaneRollWnd::DeleteSelection();
}

void CLaneWnd::ShiftSelectedValues(int delta) {
  const std::vector<POSITION> selected = SelectedEvents(m_doc, m_track1, m_block1);
  if (selected.empty()) return;
  CDocEdit edit(m_doc, UndoName(ctrllane::kStrChangeEvent));
  if (!edit.Opened()) return;
  for (POSITION e : selected) {
    tagMPEVENT r{};
    if (!m_doc->GetEventEx(m_track1, m_block1, e, &r, 0)) continue;
    // The selection may include notes or other controllers; they keep their values.
    if (!IsLaneEvent(&r)) {
      FreeLaneRecord(&r);
      continue;
    }
    // Each event is limited to the range by itself, so differences can shrink at the ends: adding
    // 20 to 100 and 120 in a range up to 127 gives 120 and 127.
    const BOOL filled = FillEvent(&r, GetEventValue(&r) + delta);
    if (filled) m_doc->SetEvent(m_track1, m_block1, &e, &r, 0xFFFF, FALSE);
    FreeLaneRecord(&r);
    // FillEvent can fail when there is no memory for the data; the walk stops there and the events
    // already written keep their new values.
    if (!filled) break;
  }
}

void CLaneWnd::PenAt(int x, int y) {
  if (!m_view || !CanEdit()) return;
  // The section numbers its shapes apart from the program's bar.
  static constexpr BYTE kShapes[] = {kPenLine, kPenFreehand, kPenSquare, kPenRoot, kPenSine, kPenPoints};
  if (m_view->m_penShape >= sizeof(kShapes)) return;
  const CRect area = GetValueRect();
  std::unique_ptr<CCurveTracker> tracker =
      CreateCurveTracker(kShapes[m_view->m_penShape], this, area, &ScrollForPen, &ShowPenAt);
  if (!tracker) return;
  POINT start{x, y}, end{x, y};
  if (!tracker->Begin(&start, &end)) return;
  const int t0 = XToTime(start.x + m_originX), t1 = XToTime(end.x + m_originX);
  const int v0 = YToValue(start.y + m_originY), v1 = YToValue(end.y + m_originY);
  // The range goes to the curve as it was drawn, possibly from right to left, while InsertCurve
  // receives the earlier time first.
  tracker->SetRange(t0, t1, v0, v1);
  // The raw pointer in the function below is valid because InsertCurve finishes with it before the
  // tracker is released.
  CCurveTracker* shape = tracker.get();
  InsertCurve([shape](int t) { return shape->Evaluate(t); }, std::min(t0, t1), std::max(t0, t1));
  tracker.reset();
  if (GetSafeHwnd()) Invalidate(FALSE);
}

void CLaneWnd::InsertCurve(const std::function<int(int)>& curve, int from, int to) {
  // The interval is the step of the loop below, which would never end with zero or a negative
  // value.
  if (!m_doc || !m_view || m_view->m_penInterval <= 0) return;
  CWaitCursor wait;
  CDocEdit edit(m_doc, UndoName(ctrllane::kStrChangeEvent));
  if (!edit.Opened()) return;
  std::vector<POSITION> old;
  // The positions are gathered first, as deleting may change m_items during the walk. Both ends
  // count, so events exactly at from or to are replaced too.
  for (const CLaneItem& item : m_items)
    if (item.time >= from && item.time <= to) old.push_back(item.event);
  for (POSITION e : old) m_doc->DeleteEvent(m_track1, m_block1, e);
  int64_t start = 0;
  if (!BlockStart(m_doc, m_track1, m_block1, &start)) return;
  const int channel = GetNewEventChannel();
  // From here on times are relative to the block. A curve that begins before the block moves
  // forward by whole intervals: from 1900 in a block at 1920 with interval 30 gives -20, then 10.
  int a = static_cast<int>(from - start);
  const int b = static_cast<int>(to - start);
  const int interval = m_view->m_penInterval;
  // Steps by way of measure, beat and tick. When the conversion fails or does not get past t, the
  // plain sum is used, so each call moves forward and the loop ends.
  auto advance = [&](int t) {
    int measure = 0, beat = 0;
    UINT tick = 0;
    int64_t out = t + interval;
    if (m_doc->TicksToPosition(t, &measure, &beat, &tick, MPTIME_TICKS, 0) &&
        m_doc->PositionToTicks(measure, beat, tick + static_cast<UINT>(interval), &out, MPTIME_TICKS, 0) && out > t)
      return static_cast<int>(out);
    return t + interval;
  };
  while (a < 0) a = a + interval;
  bool haveLast = false;
  int last = 0;
  // The curve's end is sampled once even if it is not on the grid: from 0 to 100 with interval 30
  // the times are 0, 30, 60, 90 and 100. The first step that reaches the end is pulled back to it
  // and counted, the second ends the loop.
  for (int ends = 0; b >= a && ends <= 1;) {
    const int f = curve(a + static_cast<int>(start));
    // A value equal to the last one written is skipped, so a level stretch of the curve costs a
    // single event.
    if (!haveLast || f != last) {
      tagMPEVENT r{};
      r.channel = static_cast<DWORD>(channel);
      if (!FillEvent(&r, f)) {
        FreeLaneRecord(&r);
        break;
      }
      r.time = a;
      r.format = MPTIME_TICKS;
      m_doc->InsertEvent(m_track1, m_block1, &r, nullptr, FALSE);
      FreeLaneRecord(&r);
      haveLast = true;
      last = f;
    }
    a = advance(a);
    if (a >= b) {
      a = b;
      ++ends;
    }
  }
}

// ---- messages

void CLaneWnd::OnMouseMove(UINT flags, CPoint point) {
  ShowPosition(XToTime(point.x + m_originX));
  CString value;
  value.Format("%d", YToValue(point.y + m_originY));
  if (m_doc) m_doc->SetStatusText(1, value);
  Default();
}

void CLaneWnd::OnTool(UINT id) {
  if (m_view) m_view->SelectToolCommand(id);
}

void CLaneWnd::OnEditPoint() {
  if (!m_view) return;
  // The setting belongs to the view, which is why all lanes are repainted. With it on, DrawItems
  // also draws boxes for points that are not selected.
  m_view->m_editPoint = m_view->m_editPoint ? 0 : 1;
  m_view->RepaintLanes();
}

void CLaneWnd::OnLButtonDblClk(UINT flags, CPoint point) {
  std::unique_ptr<CRollHit> hit(HitTest(flags, point.x, point.y));
  if (hit && (hit->flags & kHitPoint) && m_doc) {
    {
      // The block is marked along with the event, and the edit is closed before the event list is
      // asked for, so the list opens on a finished selection.
      CDocEdit edit(m_doc, "");
      if (edit.Opened()) {
        m_doc->ClearEventSelection();
        POSITION block = m_block1, event = hit->id.event;
        m_doc->MarkBlock(m_track1, &block);
        m_doc->MarkEvent(m_track1, m_block1, &event);
      }
    }
    OpenEventList();
  }
  Default();
}

COleDataSource* CLaneWnd::CreateDataSource(const CLaneHit* point) {
  if (!m_doc || !m_track1) return nullptr;
  CEventTransform transform(m_doc);
  transform.m_track = m_track1;
  transform.m_block = m_block1;
  // The conductor track's selected events go beside the lane's, from the same origin; a lane
  // that shows the conductor's block (tempo) hands its events over as the conductor's alone, so
  // that the conductor's lanes take them and nothing travels twice.
  CCondTrackTransform conductor(m_doc);
  {
    CDocAccess access(m_doc);
    if (!access.IsOpen()) return nullptr;
    if (ConductorBlock(m_doc, &conductor.m_track, &conductor.m_block) && conductor.m_track == m_track1 &&
        conductor.m_block == m_block1)
      transform.m_track = transform.m_block = nullptr;
    // Without a grabbed point the earliest selected event becomes the origin. If nothing is
    // selected, first stays negative and there is no data to offer.
    int64_t first = -1;
    for (CEventTransform* from : {&transform, static_cast<CEventTransform*>(&conductor)}) {
      if (!from->m_block) continue;
      for (POSITION e : SelectedEvents(m_doc, from->m_track, from->m_block)) {
        tagMPEVENT r{};
        if (m_doc->GetEventEx(from->m_track, from->m_block, e, &r, 0) && (first < 0 || r.time < first)) first = r.time;
        FreeLaneRecord(&r);
      }
    }
    if (first < 0) return nullptr;
    transform.m_baseTime = static_cast<int>(first);
    if (point) {
      tagMPEVENT grabbed{};
      if (!m_doc->GetEventEx(m_track1, m_block1, point->id.event, &grabbed, 0)) return nullptr;
      // With a grabbed point its event is the origin, so earlier events get negative times: with
      // 480 and 960 selected and 960 grabbed, the other one is stored at -480. This time is
      // relative to the block, whereas point->time is absolute.
      transform.m_baseTime = static_cast<int>(grabbed.time);
      FreeLaneRecord(&grabbed);
      // The distance in ticks between pointer and point is kept, so that the event does not jump
      // to the pointer when it is dropped. The value stored with it is what a drag in value
      // measures its shift from.
      transform.m_grabOffset = XToTime(m_originX + point->x) - point->time;
      m_dragTime = point->time;
      transform.m_editorValue = point->value;
    }
    conductor.m_baseTime = transform.m_baseTime;
    conductor.m_grabOffset = transform.m_grabOffset;
    conductor.m_editorValue = transform.m_editorValue;
  }
  IStorage* storage = CreateMemoryStorage();
  if (!storage) return nullptr;
  // Both parts go into the same storage, and one of them is enough. Neither result stops the other
  // from being written.
  const BOOL lane = transform.m_block && transform.WriteToStorage(storage, 1);
  const BOOL track = conductor.m_block && conductor.WriteToStorage(storage, 1);
  if (!lane && !track) {
    storage->Release();
    return nullptr;
  }
  return m_clipFormat.CreateDataSource(storage);
}

BOOL CLaneWnd::CanAcceptData(COleDataObject* data) {
  IStorage* storage = m_clipFormat.GetStorage(data);
  // Acceptance is tested by actually loading the events, so data of the right format without
  // usable events is refused as well.
  if (!storage || !m_doc) return FALSE;
  CEventTransform events(m_doc);
  CCondTrackTransform conductor(m_doc);
  return events.LoadFromStorage(storage, 1) || conductor.LoadFromStorage(storage, 1);
}

COleDataSource* CLaneWnd::CreateDragSource(CRollHit* hit) {
  auto* point = dynamic_cast<CLaneHit*>(hit);
  return point ? CreateDataSource(point) : nullptr;
}

DROPEFFECT CLaneWnd::TrackInternalDrag(COleDataSource* source) {
  if (!source || !CanEdit()) return DROPEFFECT_NONE;
  CRect client;
  GetClientRect(&client);
  COleDataObject data;
  data.Attach(source->GetDataObject(), FALSE);
  CPoint start;
  ::GetCursorPos(&start);
  ScreenToClient(&start);
  // The lane plays the drop target itself: the tracker's reports arrive as drags over the lane,
  // and the end becomes a call of OnDrop. The source stays with the caller, which deletes it.
  OnDragEnter(&data, 0, start.x, start.y);
  CLaneDragTracker tracker(this, client, &data);
  POINT end{start.x, start.y};
  if (!tracker.Track(start.x, start.y, &end)) {
    OnDragLeave();
    data.Release();
    // Out of the lane the drag goes on as the window layer's, over every lane and editor
    // that takes drops, this lane too.
    return tracker.m_left ? source->DoDragDrop(DROPEFFECT_COPY | DROPEFFECT_MOVE | DROPEFFECT_LINK) : DROPEFFECT_NONE;
  }
  // Ctrl at the moment of release decides, whatever it was during the drag.
  const DROPEFFECT effect = ::GetKeyState(VK_CONTROL) < 0 ? DROPEFFECT_COPY : DROPEFFECT_MOVE;
  return OnDrop(&data, effect, end.x, end.y) ? effect : DROPEFFECT_NONE;
}

DROPEFFECT CLaneWnd::OnInternalDragMove(COleDataObject* data, DWORD keyState, int x, int y) {
  const UINT cursor = (keyState & MK_CONTROL) ? ctrllane::kCopyCursor : ctrllane::kMoveCursor;
  ::SetCursor(::LoadCursor(AfxGetResourceHandle(), MAKEINTRESOURCE(cursor)));
  return OnDragOver(data, keyState, x, y);
}

DROPEFFECT CLaneWnd::OnDragEnter(COleDataObject* data, DWORD, int x, int) {
  IStorage* storage = CanAcceptData(data) ? m_clipFormat.GetStorage(data) : nullptr;
  if (!storage) return DROPEFFECT_NONE;
  // Only a drag in time alone sets its start here. For a drag in value m_dragTime already holds
  // the grabbed event's time from CreateDataSource and must survive until the drop.
  if (!(m_dragFlags & 2)) {
    CEventTransform events(m_doc);
    CCondTrackTransform conductor(m_doc);
    int grab = 0;
    if (!events.ReadHeader(storage, &grab, nullptr)) conductor.ReadHeader(storage, &grab, nullptr);
    m_dragTime = std::max(0, SnapToGrid(XToTime(m_originX + x) - grab));
  }
  return DROPEFFECT_MOVE;
}

DROPEFFECT CLaneWnd::OnDragOver(COleDataObject* data, DWORD keyState, int x, int y) {
  if (!CanAcceptData(data)) return DROPEFFECT_NONE;
  ShowDragFeedback(data, x, y);
  // Data from outside the lane is copied even without Ctrl; a move is offered only while this lane
  // is the source.
  return !m_dragSource || (keyState & MK_CONTROL) ? DROPEFFECT_COPY : DROPEFFECT_MOVE;
}

void CLaneWnd::ShowDragFeedback(COleDataObject* data, int x, int y) {
  IStorage* storage = m_doc ? m_clipFormat.GetStorage(data) : nullptr;
  if (!storage) return;
  CEventTransform events(m_doc);
  CCondTrackTransform conductor(m_doc);
  CEventTransform* from = &events;
  if (!events.LoadFromStorage(storage, 0)) {
    if (!conductor.LoadFromStorage(storage, 0)) return;
    from = &conductor;
  }
  int grab = 0, anchorValue = 0;
  from->ReadHeader(storage, &grab, &anchorValue);
  int dy = 0;
  // Time takes precedence: with the resting value 3, as for a drag from another window, the
  // outlines follow the pointer sideways. Value 2 alone keeps their times and shifts them up or
  // down by the distance from the anchor value.
  if (m_dragFlags & 1) {
    m_dragTime = std::max(0, XToTime(m_originX + x) - grab);
    ShowPosition(m_dragTime);
  } else if (m_dragFlags & 2) {
    dy = y + m_originY - ValueToYInRect(anchorValue);
    CString value;
    value.Format("%d", YToValue(y + m_originY));
    m_doc->SetStatusText(1, value);
  }
  // The old outlines go before new ones are drawn. DrawFocusRect inverts pixels, so drawing the
  // same rectangle a second time removes it; an outline that is not tracked in m_feedback would
  // stay on screen.
  EraseFeedback();
  std::unique_ptr<CClientDC> dc;
  if (GetSafeHwnd()) dc = std::make_unique<CClientDC>(this);
  for (POSITION p = from->m_events.GetHeadPosition(); p;) {
    tagMPEVENT record{};
    from->PopEvent(p, &record);  // a shallow copy: the transform keeps the record's data
    const int64_t time = static_cast<int64_t>(m_dragTime) + record.time;
    if (!IsLaneEvent(&record) || time < 0 || time > INT_MAX) continue;
    CRect r = GetPointRect(static_cast<int>(time), GetEventValue(&record));
    r.OffsetRect(0, dy);
    // Kept in scrolled coordinates; only the copy that is drawn is shifted into the client.
    m_feedback.AddTail(r);
    if (dc) {
      CRect shown = r;
      shown.OffsetRect(-m_originX, -m_originY);
      dc->DrawFocusRect(&shown);
    }
  }
}

BOOL CLaneWnd::OnDrop(COleDataObject* data, DROPEFFECT effect, int x, int y) {
  OnDragLeave();
  IStorage* storage = CanAcceptData(data) ? m_clipFormat.GetStorage(data) : nullptr;
  if (!storage) return FALSE;
  CEventTransform events(m_doc);
  CCondTrackTransform conductor(m_doc);
  int grab = 0, anchorValue = 0;
  if (!events.ReadHeader(storage, &grab, &anchorValue)) conductor.ReadHeader(storage, &grab, &anchorValue);
  // A drag in value alone keeps the time the grabbed event has and shifts the values; any
  // other drop lands at the time under the pointer.
  const bool inValue = (m_dragFlags & 3) == 2;
  const int time = inValue ? m_dragTime : std::max(0, XToTime(m_originX + x) - grab);
  const int shift = inValue ? YToValue(y + m_originY) - anchorValue : 0;
  return PasteEvents(data, time, effect, shift);
}

BOOL CLaneWnd::PasteEvents(COleDataObject* data, int time, DROPEFFECT effect, int shift) {
  if (!CanEdit()) return FALSE;
  IStorage* storage = m_clipFormat.GetStorage(data);
  int64_t start = 0;
  if (!storage || !BlockStart(m_doc, m_track1, m_block1, &start)) return FALSE;
  // Holds the storage for the whole paste. The Release at the end pairs with it, so the code in
  // between must not return early.
  storage->AddRef();
  CEventTransform transform(m_doc);
  transform.m_track = m_track1;
  transform.m_block = m_block1;
  CCondTrackTransform conductor(m_doc);
  int64_t conductorStart = 0;
  {
    CDocAccess access(m_doc);
    if (!access.IsOpen() || !ConductorBlock(m_doc, &conductor.m_track, &conductor.m_block) ||
        !BlockStart(m_doc, conductor.m_track, conductor.m_block, &conductorStart))
      conductor.m_track = conductor.m_block = nullptr;
  }
  // Nothing is placed before the block's start: a drop at 1500 on a block that begins at 1920
  // counts as 1920.
  const int at = static_cast<int>(std::max<int64_t>(time, start));
  BOOL pasted = FALSE;
  if (effect & DROPEFFECT_MOVE) {
    // The selected events of each block, in list order, take that block's events of the data
    // one by one: -1 when a write failed, 0 when the data holds none for the block.
    auto move = [&](CEventTransform& from, int64_t blockStart) {
      if (!from.m_block || !from.LoadFromStorage(storage, 0)) return 0;
      const std::vector<POSITION> selected = SelectedEvents(m_doc, from.m_track, from.m_block);
      size_t next = 0;
      for (POSITION p = from.m_events.GetHeadPosition(); p && next < selected.size();) {
        tagMPEVENT record{};
        from.PopEvent(p, &record);  // the record's data stays the transform's
        // Absolute target time made relative to the block again: at 2400 with an event time of
        // -480 and a block at 1920 gives 0. Anything earlier is held at 0.
        const int64_t moved = static_cast<int64_t>(at) + record.time - blockStart;
        record.time = moved < 0 ? 0 : moved;
        record.flags |= 4;  // stays selected
        POSITION event = selected[next++];
        BOOL written = FALSE;
        // The shift applies to the lane's own events and leaves others that were selected with
        // them at their values. In the tempo lane the condition holds for the conductor's events,
        // because the conductor's block is the one shown.
        if (shift && from.m_track == m_track1 && from.m_block == m_block1 && IsLaneEvent(&record)) {
          // The shifted value goes into a copy of the lane's own.
          tagMPEVENT shifted{};
          written = CopyEventRecord(record, &shifted) && FillEvent(&shifted, GetEventValue(&record) + shift);
          // Time and flags are set after FillEvent, which may have rebuilt the record from
          // scratch.
          shifted.time = record.time;
          shifted.flags = record.flags;
          written = written && m_doc->SetEvent(from.m_track, from.m_block, &event, &shifted, 0xFFFF, FALSE);
          FreeLaneRecord(&shifted);
        } else {
          written = m_doc->SetEvent(from.m_track, from.m_block, &event, &record, 0xFFFF, FALSE);
        }
        if (!written) return -1;
      }
      return 1;
    };
    CDocEdit edit(m_doc, UndoName(ctrllane::kStrChangeEvent));
    if (edit.Opened()) {
      const int lane = move(transform, start);
      // After a failed write in the lane's block the conductor's events are left alone. The move
      // counts as done when neither part failed and at least one found events for its block.
      const int track = lane < 0 ? 0 : move(conductor, conductorStart);
      pasted = lane >= 0 && track >= 0 && (lane > 0 || track > 0);
    }
  } else {
    CDocEdit edit(m_doc, effect & DROPEFFECT_COPY ? ctrllane::kCmdCopy : ctrllane::kCmdPaste);
    if (edit.Opened()) {
      // The pasted events become the selection; data without events leaves the old one.
      std::vector<POSITION> kept = SelectedEvents(m_doc, m_track1, m_block1), keptConductor;
      if (conductor.m_block) keptConductor = SelectedEvents(m_doc, conductor.m_track, conductor.m_block);
      m_doc->ClearEventSelection();
      const BOOL track = conductor.m_block && conductor.PasteFromStorage(storage, at);
      const BOOL lane = transform.PasteFromStorage(storage, at);
      pasted = track || lane;
      if (!pasted) {
        for (POSITION& e : kept) m_doc->MarkEvent(m_track1, m_block1, &e);
        for (POSITION& e : keptConductor) m_doc->MarkEvent(conductor.m_track, conductor.m_block, &e);
      }
    }
  }
  storage->Release();
  return pasted;
}

void CLaneWnd::OnCopy() {
  if (COleDataSource* source = CreateDataSource()) source->SetClipboard();
}

void CLaneWnd::OnCut() {
  // Without data the cut stops before deleting. On a link block the events still reach the
  // clipboard, but DeleteSelection refuses to remove them.
  COleDataSource* source = CreateDataSource();
  if (!source) return;
  source->SetClipboard();
  DeleteSelection();
}

void CLaneWnd::OnPaste() {
  COleDataObject data;
  if (!m_doc || !data.AttachClipboard()) return;
  // The context menu leaves the time under the pointer here, and it is used once. Otherwise the
  // events go to the song's current time, or to 0 when that cannot be read.
  int time = m_menuTime;
  if (time < 0 && !m_doc->GetCurrentTime(&time)) time = 0;
  m_menuTime = -1;
  PasteEvents(&data, time);
}

BOOL CLaneWnd::OpenEventList() {
  CString text;
  if (!m_doc || FAILED(ClsidToString(ctrllane::kEventList, text))) return FALSE;
  WCHAR* clsid = SectionTaskText(text);
  if (!clsid) return FALSE;
  MPWINDOWREC request{clsid, 1, nullptr, nullptr};
  const BOOL asked = m_doc->SetSongValueC2188B21(&request);
  // The request carries just the pointer, so the text has to live until the call has returned.
  CoTaskMemFree(clsid);
  return asked;
}

void CLaneWnd::OnFont() {
  if (m_view) m_view->OnFontCommand();
}

void CLaneWnd::OnJob(UINT id) {
  if (m_doc) m_doc->RunJob(id);
}

void CLaneWnd::OnContextMenu(CWnd*, CPoint point) {
  // The menu is a member and not a local because OnMeasureItem and OnDrawItem need it while the
  // popup is open; what may remain of an earlier one goes first.
  m_menu.DestroyMenu();
  if (!m_menu.LoadMenu(ctrllane::kLaneMenu)) return;
  CMenu* popup = m_menu.GetSubMenu(0);
  if (!popup) {
    m_menu.DestroyMenu();
    return;
  }
  CPoint client = point;
  ScreenToClient(&client);
  // A menu opened from the keyboard arrives with the screen position -1, -1; the clamp brings such
  // points back to the lane's edge.
  client.x = std::max(0, static_cast<int>(client.x));
  client.y = std::max(0, static_cast<int>(client.y));
  // Remembered for a paste chosen from this menu, so that the events land where the click was.
  m_menuTime = SnappedTimeAt(client.x);
  ClientToScreen(&client);
  for (int i = 0; i < popup->GetMenuItemCount(); ++i) {
    CMenu* sub = popup->GetSubMenu(i);
    // The submenu that begins with the placeholder is where the document's jobs are listed; the
    // placeholder itself is removed.
    if (sub && sub->GetMenuItemID(0) == ctrllane::kCmdJobPlaceholder) {
      sub->DeleteMenu(0, MF_BYPOSITION);
      if (m_doc) m_doc->AppendJobItems(sub);
    }
  }
  if (OffersFont()) {
    CString font;
    font.LoadString(ctrllane::kCmdFont);
    popup->AppendMenu(MF_STRING, ctrllane::kCmdFont, font);
  }
  m_menu.LoadToolBarImages(this, ctrllane::kLaneMenu);
  popup = m_menu.GetSubMenu(0);
  // Tool commands follow each other in the order of the tool numbers, so the offset finds the
  // entry to check.
  const UINT tool = ctrllane::kCmdArrow + (m_view ? m_view->m_tool : 0);
  popup->CheckMenuItem(tool, MF_CHECKED);
  if (m_view && m_view->m_editPoint) popup->CheckMenuItem(ctrllane::kCmdEditPoint, MF_CHECKED);
  {
    CDocAccess access(m_doc);
    DWORD type = 0;
    int64_t start = 0;
    const bool read = access.IsOpen() && BlockStart(m_doc, m_track1, m_block1, &start, &type);
    POSITION any = nullptr;
    const bool selected = read && m_doc->FindSelEvent(m_track1, m_block1, &any);
    if (!read || !selected)
      for (UINT id : {ctrllane::kCmdCut, ctrllane::kCmdCopy, ctrllane::kCmdDelete}) popup->EnableMenuItem(id, MF_GRAYED);
    // A link block can still be copied from, so copy stays available if something is selected.
    if (!read || type == kLinkBlockType)
      for (UINT id : {ctrllane::kCmdCut, ctrllane::kCmdPaste, ctrllane::kCmdDelete}) popup->EnableMenuItem(id, MF_GRAYED);
    COleDataObject clipboard;
    if (read && type != kLinkBlockType && !(clipboard.AttachClipboard() && CanAcceptData(&clipboard)))
      popup->EnableMenuItem(ctrllane::kCmdPaste, MF_GRAYED);
  }
  const UINT command = popup->TrackPopupMenu(TPM_RETURNCMD, client.x, client.y, this);
  // The command is sent, not posted: OnPaste has to run before m_menuTime is cleared below.
  if (command) SendMessage(WM_COMMAND, command, 0);
  m_menu.DestroyMenu();
  m_menuTime = -1;
}

// Menu entries go to the popup while it exists, everything else to the framework. OnDrawItem makes
// the same choice, and the two have to agree.
void CLaneWnd::OnMeasureItem(int id, LPMEASUREITEMSTRUCT item) {
  if (item && item->CtlType == ODT_MENU && m_menu.GetSafeHmenu()) m_menu.MeasureItem(item);
  else CLaneRollWnd::OnMeasureItem(id, item);
}

void CLaneWnd::OnDrawItem(int id, LPDRAWITEMSTRUCT item) {
  if (item && item->CtlType == ODT_MENU && m_menu.GetSafeHmenu()) m_menu.DrawItem(item);
  else CLaneRollWnd::OnDrawItem(id, item);
}

// ---------------------------------------------------------------- controller lanes

CCtrlLane::CCtrlLane(CCtrlDoc* doc, BYTE controller) : CLaneWnd(doc), m_controller(controller) {
  m_min = 0;
  m_max = 127;
}

void CCtrlLane::ResetRecord(tagMPEVENT* record, DWORD kind) {
  // The old data is released before the kind changes, since FreeLaneRecord decides by the kind
  // whether there is data to release.
  FreeLaneRecord(record);
  record->kind = kind;
  record->attach = nullptr;
}

BOOL CCtrlLane::IsLaneEvent(const tagMPEVENT* record) {
  return (record->kind & MPEVENT_CONTROL) && record->bytes[0] == m_controller;
}

BOOL CCtrlLane::FillEvent(tagMPEVENT* record, int value) {
  ResetRecord(record, MPEVENT_CONTROL);
  record->bytes[0] = m_controller;
  record->bytes[1] = static_cast<BYTE>(Clamp(value));
  return TRUE;
}

BOOL CChAfterTouchLane::FillEvent(tagMPEVENT* record, int value) {
  ResetRecord(record, MPEVENT_CHANPRESSURE);
  // Channel pressure has a single data byte, so the value goes into the first byte and not the
  // second as for a controller.
  record->bytes[0] = static_cast<BYTE>(Clamp(value));
  return TRUE;
}

void CCtrlLane::DrawItems(CDC* dc, const CRect& r) {
  if (m_items.empty()) return;
  CPen pen(PS_SOLID, 1, kGraphColour);
  CPen* old = dc->SelectObject(&pen);
  const int from = XToTime(m_originX + r.left - 4), to = XToTime(m_originX + r.right + 4);
  // Resumes with the value that was in force before the cached item. A walk from the head of the
  // list starts with m_initial, the value that holds before the first event.
  int running = m_drawValue != INT_MAX && m_drawStart != m_items.end() ? m_drawValue : m_initial;
  Node n = m_drawStart != m_items.end() && m_drawValue != INT_MAX ? m_drawStart : m_items.begin();
  const bool fromHead = n == m_items.begin();
  std::vector<const CLaneItem*> selected;
  bool seenBefore = false, drawn = false;
  int beforeX = 0;
  auto yOf = [&](int v) { return ValueToYInRect(v) - m_originY; };
  CBrush blockBrush(m_view ? m_view->m_blockColour : 0xFFFFFF);
  for (; n != m_items.end(); ++n) {
    ++m_itemsWalked;
    // Items left of the area are not drawn, but the last of them sets the value with which the
    // graph enters it. The four extra pixels in the range keep boxes that are cut by the edge.
    if (n->time < from) {
      running = n->value;
      seenBefore = true;
      beforeX = TimeToX(n->time) - m_originX;
      continue;
    }
    if (n->time > to) break;
    const int x = TimeToX(n->time) - m_originX;
    if (!drawn) {
      // The first item in the area and the value before it become the starting point of the next
      // paint, which saves walking the earlier part of the list again.
      m_drawStart = n;
      m_drawValue = running;
      // The line enters from the left edge if an event lies before the area. At the very first
      // event it starts at the event itself, so the graph does not claim a value for the time
      // before it.
      const int startX = seenBefore ? std::max(static_cast<int>(r.left), beforeX)
                                    : (n == m_items.begin() && fromHead ? x : static_cast<int>(r.left));
      dc->MoveTo(startX, yOf(running));
      drawn = true;
    }
    // A value holds and then jumps: with 64 at x 10 and 100 at x 50 the line runs level at 64 up
    // to x 50, goes straight up or down to 100 and continues level.
    dc->LineTo(x, yOf(running));
    dc->LineTo(x, yOf(n->value));
    const bool isSelected = m_doc->IsEventSelected(m_track1, m_block1, n->event);
    // Selected points wait until the graph is finished, so that neither the line nor other boxes
    // cover them. HitTest relies on this order.
    if (isSelected) selected.push_back(&*n);
    else if (m_view && m_view->m_editPoint) {
      CRect p = GetPointRect(n->time, n->value);
      p.OffsetRect(-m_originX, -m_originY);
      dc->FillRect(&p, &blockBrush);
    }
    running = n->value;
  }
  if (!drawn) {
    m_drawStart = n;
    m_drawValue = running;
    // No event lies in the area, so the value in force crosses it as one level line. Before the
    // first event nothing is drawn.
    if (seenBefore || (n != m_items.end() && n != m_items.begin())) {
      dc->MoveTo(r.left, yOf(running));
      dc->LineTo(r.right, yOf(running));
    }
  } else {
    dc->LineTo(r.right, yOf(running));
  }
  CBrush selectedBrush(kSelectedColour);
  for (const CLaneItem* item : selected) {
    CRect p = GetPointRect(item->time, item->value);
    p.OffsetRect(-m_originX, -m_originY);
    dc->FillRect(&p, &selectedBrush);
  }
  dc->SelectObject(old);
}

// ---------------------------------------------------------------- value lanes

CPanLane::CPanLane(CCtrlDoc* doc) : CCtrlLane(doc, 10) {
  m_min = -64;
  m_max = 63;
}

BOOL CPanLane::FillEvent(tagMPEVENT* record, int value) {
  ResetRecord(record, MPEVENT_CONTROL);
  record->bytes[0] = 10;
  // The lane counts from the centre while the controller counts from 0: -64 is sent as 0, 0 as 64
  // and 63 as 127.
  record->bytes[1] = static_cast<BYTE>(std::clamp(value, -64, 63) + 64);
  return TRUE;
}

CPitchBendLane::CPitchBendLane(CCtrlDoc* doc) : CCtrlLane(doc, 0) {
  m_min = -8192;
  m_max = 8191;
}

int CPitchBendLane::Quantize(int v, int q) {
  v = std::clamp(v, -8192, 8191);
  if (q == 0) return v;
  // Half a step is added away from zero before the division cuts off the rest, which rounds to the
  // nearest multiple on both sides: with step 100, 149 gives 100, 150 gives 200 and -150 gives
  // -200.
  v = v > 0 ? v + q / 2 : v - q / 2;
  v = v / q * q;
  // Rounding can pass the end of the range: 8191 with step 4096 becomes 8192 and is brought back
  // to 8191.
  return std::clamp(v, -8192, 8191);
}

BOOL CPitchBendLane::FillEvent(tagMPEVENT* record, int value) {
  ResetRecord(record, MPEVENT_PITCHBEND);
  // The header's second value is the quantize step. The bend is sent as 14 bits around 8192, low
  // seven bits first: 0 becomes 8192, bytes 0 and 64, and 8191 becomes 16383, bytes 127 and 127.
  const int v = Quantize(value, m_header ? m_header->m_subValue : 0) + 8192;
  record->bytes[0] = static_cast<BYTE>(v % 128);
  record->bytes[1] = static_cast<BYTE>(v / 128);
  return TRUE;
}


int CPolyAfterTouchLane::Note() const { return m_header ? m_header->m_subValue : -1; }

BOOL CPolyAfterTouchLane::IsLaneEvent(const tagMPEVENT* record) {
  // Without a header there is no note to compare with, so the lane accepts nothing.
  return record->kind == MPEVENT_POLYPRESSURE && m_header && record->bytes[0] == Note();
}

BOOL CPolyAfterTouchLane::FillEvent(tagMPEVENT* record, int value) {
  ResetRecord(record, MPEVENT_POLYPRESSURE);
  // Note is -1 without a header, which would turn into 255 as a byte; the lower limit makes it
  // note 0.
  record->bytes[0] = static_cast<BYTE>(std::max(0, Note()));
  record->bytes[1] = static_cast<BYTE>(Clamp(value));
  return TRUE;
}

void CPolyAfterTouchLane::SetSubValue(int) {
  // The argument is not used because Note reads the header's m_subValue, which has to hold the new
  // note before this call. Another note means other events, hence the full load.
  if (m_doc) LoadItems(m_doc->m_posCurTrack, m_doc->m_posCurBlock, MPEVENT_POLYPRESSURE);
}

BOOL CMasterVolumeLane::IsLaneEvent(const tagMPEVENT* record) {
  // The universal real-time message for master volume, stored without its leading 0xF0 but with
  // the closing 0xF7, hence seven bytes. Byte 1, the device, may be anything; byte 5 holds the
  // upper seven bits of the volume, which the lane shows.
  return record->kind == MPEVENT_SYSEX && record->length == 7 && record->data && record->data[0] == 0x7F &&
         record->data[2] == 0x04 && record->data[3] == 0x01;
}

int CMasterVolumeLane::GetEventValue(const tagMPEVENT* record) { return IsLaneEvent(record) ? record->data[5] : 0; }

BOOL CMasterVolumeLane::FillEvent(tagMPEVENT* record, int value) {
  const BYTE v = static_cast<BYTE>(Clamp(value));
  // An existing volume message is changed in place and keeps its device and low volume byte. The
  // data then has to belong to the caller, which is why PasteEvents copies a record before it
  // shifts the value.
  if (IsLaneEvent(record)) {
    record->data[5] = v;
    return TRUE;
  }
  // The kind becomes MPEVENT_SYSEX only once the data is attached. If the allocation fails, the
  // record stays empty and FreeLaneRecord has nothing to release through it.
  ResetRecord(record, MPEVENT_EMPTY);
  record->channel = 0;
  auto* data = static_cast<BYTE*>(CoTaskMemAlloc(7));
  if (!data) return FALSE;
  const BYTE bytes[7] = {0x7F, 0x7F, 0x04, 0x01, 0x00, v, 0xF7};
  std::memcpy(data, bytes, 7);
  record->data = data;
  record->length = 7;
  record->kind = MPEVENT_SYSEX;
  return TRUE;
}

CTempoLane::CTempoLane(CCtrlDoc* doc) : CCtrlLane(doc, 0) {
  // The lower limit also keeps the tempo within its three data bytes: 4 beats per minute are
  // 15000000 microseconds, below the 16777216 that no longer fit, while 3 would need 20000000.
  m_min = 4;
  m_max = 300;
}

BOOL CTempoLane::IsLaneEvent(const tagMPEVENT* record) {
  return record->kind == MPEVENT_META && record->length == 4 && record->data && record->data[0] == 0x51;
}

int CTempoLane::GetEventValue(const tagMPEVENT* record) {
  if (!IsLaneEvent(record)) return 0;
  // Three bytes, highest first, give the microseconds per quarter note: 500000 means 60000000 /
  // 500000 = 120. Fractions are cut off, and a stored 0 is read as 120 instead of being divided
  // by.
  const int u = (record->data[1] << 16) | (record->data[2] << 8) | record->data[3];
  return u == 0 ? 120 : 60000000 / u;
}

BOOL CTempoLane::FillEvent(tagMPEVENT* record, int value) {
  const int bpm = Clamp(value);
  if (!IsLaneEvent(record)) {
    ResetRecord(record, MPEVENT_EMPTY);
    record->channel = 0;
    auto* data = static_cast<BYTE*>(CoTaskMemAlloc(4));
    if (!data) return FALSE;
    record->data = data;
    record->length = 4;
    record->kind = MPEVENT_META;
    data[0] = 0x51;
  }
  // Clamp keeps the divisor at 4 or more. Cutting off the fraction makes the stored time slightly
  // short, so reading it back gives the same whole tempo: 140 is stored as 428571, which reads as
  // 140 again.
  const int u = 60000000 / bpm;
  record->data[1] = static_cast<BYTE>(u >> 16);
  record->data[2] = static_cast<BYTE>(u >> 8);
  record->data[3] = static_cast<BYTE>(u);
  return TRUE;
}

void CTempoLane::SetSourceBlock(POSITION, POSITION) {
  // Tempo events live in the conductor's block, so the positions passed in are ignored. The base
  // call empties the lane and unbinds it, and it stays unbound if the song has no such block.
  CLaneWnd::SetSourceBlock(nullptr, nullptr);
  if (!m_doc) return;
  CDocAccess access(m_doc);
  POSITION track = nullptr, block = nullptr;
  if (!access.IsOpen() || !ConductorBlock(m_doc, &track, &block)) return;
  m_track1 = track;
  m_block1 = block;
}

void CTempoLane::OnTrackNotify(POSITION track) {
  if (!track || !m_doc) return;
  // The conductor's block is looked up afresh: it may have come after the lane was bound.
  POSITION conductor = nullptr, block = nullptr;
  {
    CDocAccess access(m_doc);
    if (!access.IsOpen() || !ConductorBlock(m_doc, &conductor, &block)) return;
  }
  // News about other tracks does not concern the tempo, so the lane reloads only for the
  // conductor.
  if (track == conductor) LoadItems(conductor, block, MPFILTER_ALLKINDS);
}

CRollHit* CTempoLane::HitTest(UINT flags, int x, int y) {
  if ((flags & kHitPress) && (flags & MK_CONTROL) && m_doc) {
    CDocEdit edit(m_doc, "");
    if (edit.Opened()) {
      // Before a Ctrl press adds or removes a point, the selection is cut down to this block: its
      // events are noted, everything is cleared and they are marked again. Events selected in
      // other blocks drop out.
      const std::vector<POSITION> selected = SelectedEvents(m_doc, m_track1, m_block1);
      m_doc->ClearEventSelection();
      for (POSITION e : selected) m_doc->MarkEvent(m_track1, m_block1, &e);
    }
  }
  return CLaneWnd::HitTest(flags, x, y);
}

CRpnLane::CRpnLane(CCtrlDoc* doc, const LaneParamDef& def)
    : CCtrlLane(doc, def.numberMsb), m_numberLsb(def.numberLsb), m_fine(def.fine ? 1 : 0) {
  const int top = m_fine ? 16383 : 127;
  // A definition with a negative minimum is centred: m_zero is 64 for one data byte and 8192 for
  // two. With a range of -24 to 24 and one byte, -12 is sent as 52.
  m_zero = def.min < 0 ? (top + 1) / 2 : 0;
  // The limits are cut to what the data bytes can hold after the offset, and the maximum never
  // falls below the minimum, so Clamp has a valid range to work with.
  m_min = std::clamp<int>(def.min, -m_zero, top - m_zero);
  m_max = std::clamp<int>(def.max, m_min, top - m_zero);
  m_initial = std::max(static_cast<int>(def.def), m_min);
}

BOOL CRpnLane::IsLaneEvent(const tagMPEVENT* record) {
  return record->kind == GetParamKind() && record->bytes[0] == m_controller && record->bytes[1] == m_numberLsb;
}

int CRpnLane::GetEventValue(const tagMPEVENT* record) {
  if (!IsLaneEvent(record)) return 0;
  // Fine parameters combine both data bytes: 64 and 100 give 8292, and with a centre of 8192 the
  // value is 100. Coarse ones use the first byte and ignore the second.
  return (m_fine ? (record->bytes[2] * 128) | record->bytes[3] : record->bytes[2]) - m_zero;
}

BOOL CRpnLane::FillEvent(tagMPEVENT* record, int value) {
  ResetRecord(record, GetParamKind());
  // The reverse of GetEventValue: limited to the range first, then moved to the unsigned scale, so
  // that the result fits the data bytes.
  const int v = Clamp(value) + m_zero;
  record->bytes[0] = m_controller;
  record->bytes[1] = m_numberLsb;
  if (m_fine) {
    record->bytes[2] = static_cast<BYTE>((v >> 7) & 0x7F);
    record->bytes[3] = static_cast<BYTE>(v & 0x7F);
  } else {
    record->bytes[2] = static_cast<BYTE>(v);
    record->bytes[3] = 0;
  }
  return TRUE;
}

CNrpnLane::CNrpnLane(CCtrlDoc* doc, const LaneParamDef& def) : CRpnLane(doc, def), m_chooseLsb(def.numberLsb == 255) {
  // An LSB of 255 in the definition means that the user picks the number in the header; until then
  // the lane shows parameter 0 of this MSB.
  if (m_chooseLsb) m_numberLsb = 0;
}

void CNrpnLane::SetSubValue(int value) {
  // The LSB is part of what IsLaneEvent compares, so it has to change before the load, which then
  // collects the events of the new parameter.
  m_numberLsb = static_cast<BYTE>(value);
  if (m_doc) LoadItems(m_doc->m_posCurTrack, m_doc->m_posCurBlock, MPEVENT_NRPN);
}
