/*
 * Shows song blocks as bars on a grid of time and pitch and edits the current block by mouse, step
 * cursor, and drag and drop. m_lists mirrors the song: Reload fills it, PaneOnNotify records what
 * changed, and a posted WM_PIANO_DRAIN brings the mirror up to date, so editing methods write to
 * the song and let the mirror follow. Drawing, hit tests and most selection commands walk the
 * mirror and ask the song which notes are selected. Song reads are bracketed by CDocAccess and
 * edits by CDocEdit. Mirror times are song ticks; event records read from a block count from its
 * start.
 */
#include "plugins/piano/NoteRollWnd.h"

#include <algorithm>
#include <memory>

#include "framework/view/EditCmd.h"
#include "framework/doc/ViewHints.h"
#include "framework/view/EditTools.h"
#include "framework/view/EventRepeatDlg.h"
#include "framework/ui/EditorBars.h"
#include "framework/view/GridBar.h"
#include "framework/view/PaneTracker.h"
#include "interfaces/MPAttach.h"
#include "interfaces/MPGuids.h"
#include "platform/afx/ui/Caret.h"
#include "platform/afx/ui/App.h"
#include "platform/afx/ui/Resource.h"
#include "plugins/piano/PianoIds.h"
#include "plugins/piano/PianoPropPage.h"
#include "plugins/piano/PianoView.h"

using namespace zep::piano;

namespace {

constexpr DWORD kLinkBlock = 4;
constexpr DWORD kTaggedKind = 0x80000;
constexpr UINT_PTR kAuditionTimer = 51;
constexpr UINT kAuditionMs = 500;
constexpr COLORREF kSelectedColour = RGB(0, 255, 213), kTaggedColour = RGB(0, 128, 128),
                   kRowColour = RGB(192, 192, 192), kOutlineColour = RGB(160, 160, 164),
                   kMeasureColour = RGB(0, 0, 255);
constexpr UINT_PTR kRetryTimer = 81;
// The change code of an edit that only selects or deselects.
constexpr DWORD kSelectionOnlyEdit = 0x18000;
// Above this many notes in a repaint, the block's selection is read in one walk.
constexpr size_t kSelectionWalkNotes = 64;
constexpr UINT kRetryMs = 50;
// Indexed by pitch % 12, with C at 0: pitch 61 gives 1, a black key, and pitch 64 gives 4, a white
// one.
constexpr bool kBlackKey[12] = {false, true, false, true, false, false, true, false, true, false, true, false};

// Both members are cleared after release, so a second call on the same record does nothing.
// PaneShownBlocks relies on that when it frees once more after its loop.
void FreeBlockInfo(_MPBLOCKINFO& b) {
  CoTaskMemFree(b.name);
  b.name = nullptr;
  if (b.attach) b.attach->Release();
  b.attach = nullptr;
}

int TaggedLength(const tagMPEVENT& e) {
  // Lowest byte first. The top byte is widened to DWORD before the shift, because a value of 0x80
  // or more shifted as int would run into the sign bit.
  return static_cast<int>(e.data[4] | (e.data[5] << 8) | (e.data[6] << 16) | (static_cast<DWORD>(e.data[7]) << 24));
}

// The block's start and end in ticks, its kind and colour; FALSE when it cannot be read.
BOOL ReadBlock(CPlugSysDoc* doc, POSITION track, POSITION block, PianoBlockList* out) {
  _MPBLOCKINFO b{};
  if (!doc->GetBlock(track, block, &b, MPFILTER_ATTACH)) return FALSE;
  out->start = static_cast<int>(b.start);
  out->end = static_cast<int>(b.end);
  out->link = b.type == kLinkBlock;
  out->hasColour = false;
  IMPValueAttachment* value = nullptr;
  if (b.attach && SUCCEEDED(b.attach->QueryInterface(IID_IMPValueAttachment, reinterpret_cast<void**>(&value))) && value) {
    DWORD colour = 0;
    if (SUCCEEDED(value->Get(&colour))) {
      // Set only once a value has really been read; otherwise Draw falls back to white for a
      // background block and blue for the current one.
      out->hasColour = true;
      out->colour = colour & 0xFFFFFF;
    }
    value->Release();
  }
  // Reached on both paths, with or without a colour: the record's name and attachment belong to
  // the caller of GetBlock.
  FreeBlockInfo(b);
  return TRUE;
}

// The piano's arrow and pencil: a press in a note's right third resizes the selection, a drag
// from its left third moves the notes in time only, from the middle in pitch only.
class CPianoArrowTool : public CArrowTool {
 public:
  CPianoArrowTool(CNoteRollWnd* pane) : CArrowTool(pane, IDC_ARROW), m_roll(pane) {}
  void OnLButtonDown(UINT flags, int x, int y) override { Press(flags, x, y, true); }
  void OnMouseMove(UINT flags, int x, int y) override {
    std::unique_ptr<CRollHit> hit(m_pane->HitTest(flags, x, y));
    if (hit) SetDragCursor(hit.get());
    else CTool::SetCursor();
  }
  void SetCursor() override {
    // Replays the pointer's present position as a move, so the cursor fits the note below it
    // without waiting for the mouse to stir.
    CPoint p;
    ::GetCursorPos(&p);
    if (m_pane->GetSafeHwnd()) m_pane->ScreenToClient(&p);
    OnMouseMove(0, p.x, p.y);
  }
  static void SetDragCursor(CRollHit* hit) {
    if (!hit) return;
    // The thirds are tested first; what remains, with some flag set in the low word, is the
    // middle. These cursors announce what Press will do: cross for time, left-right for length,
    // up-down for pitch.
    if (hit->flags & CPianoHit::kLeftThird) ::SetCursor(::LoadCursor(nullptr, IDC_CROSS));
    else if (hit->flags & CPianoHit::kRightThird) ::SetCursor(::LoadCursor(nullptr, IDC_SIZEWE));
    else if (hit->flags & 0xFFFF) ::SetCursor(::LoadCursor(nullptr, IDC_SIZENS));
  }

 protected:
  void Press(UINT flags, int x, int y, bool captureFirst) {
    // A press ends the time band of the view's panes first.
    if (auto* view = dynamic_cast<CScrlPlugView*>(m_roll->GetParent())) view->ClearPaneRanges();
    // The hit is owned here and outlives the drag, which may change the mirror it was made from;
    // it holds copies of the note's values, not pointers into the list.
    std::unique_ptr<CRollHit> hit(PressHit(flags, x, y));
    auto* piano = dynamic_cast<CPianoHit*>(hit.get());
    if (!piano) {
      // On empty ground the arrow draws a selection band, while the pencil drops the selection and
      // starts a new note through ClickEmpty.
      if (captureFirst) TrackBand();
      else {
        m_roll->DeselectAll();
        m_roll->ClickEmpty(x, y);
      }
      return;
    }
    SetDragCursor(piano);
    if (piano->flags & CPianoHit::kRightThird) {
      if (!m_roll->ResizeDrag(piano) && (piano->flags & CPianoHit::kCtrlOnSelected)) m_roll->SelectEvent(&piano->id, MK_CONTROL);
      return;
    }
    BOOL dropped = FALSE;
    int direction = 0;
    // The arrow first waits to see whether the press turns into a drag; the pencil goes straight
    // into one.
    if (!captureFirst || TrackDrag(&direction)) {
      // PlaceOf and OnDrop read the lock while StartDrag runs. It is set just before and freed
      // just after, so a later drop from elsewhere is not held to it.
      m_roll->m_dragLock = (piano->flags & CPianoHit::kLeftThird) ? DragLock::TimeOnly : DragLock::PitchOnly;
      dropped = StartDrag(piano);
      m_roll->m_dragLock = DragLock::Free;
    }
    // HitTest leaves the selection alone when Ctrl is pressed on a selected note, since that may
    // begin a copy of the whole selection. Only when nothing was dropped does the press count as a
    // Ctrl click on that note.
    if (!dropped && (piano->flags & CPianoHit::kCtrlOnSelected)) m_roll->SelectEvent(&piano->id, MK_CONTROL);
  }
  CNoteRollWnd* m_roll;
};

class CPianoPenTool : public CPianoArrowTool {
 public:
  explicit CPianoPenTool(CNoteRollWnd* pane) : CPianoArrowTool(pane) {
    m_systemCursor = nullptr;
    m_cursorId = 10005;
  }
  // Passing false makes a press on a note drag at once and a press on empty ground draw.
  void OnLButtonDown(UINT flags, int x, int y) override { Press(flags, x, y, false); }
  void OnMouseMove(UINT flags, int x, int y) override {
    std::unique_ptr<CRollHit> hit(m_pane->HitTest(flags, x, y));
    if (hit) SetDragCursor(hit.get());
    else CTool::SetCursor();
  }
};

}  // namespace

// Length in ticks of the palette's note: a whole note halved once per step of state.note. At 480
// ticks per quarter the whole is 1920, so 2 gives 480 and 4 gives 120. The result is at least 1,
// so a fine value at a low resolution still makes a note.
int PaletteNoteTicks(const NotePaletteState& state, int ticksPerQuarter, bool withGate) {
  // Values above 6 count as 2, a quarter.
  const int note = state.note <= 6 ? state.note : 2;
  int l = (4 * std::max(1, ticksPerQuarter)) >> note;
  // A dot adds half, 480 becoming 720, and makes the tuplet setting irrelevant.
  if (state.dotted) l += l / 2;
  else if (state.tuplet <= 12) {
    // k notes share the time of the largest power of two not above k. Setting 0 is a triplet, k =
    // 3 and power 2, so 480 becomes 320; setting 2 has k = 5 and power 4, giving 384. For k = 4
    // the length stays the same, and settings above 12 mean no tuplet.
    const int k = state.tuplet + 3;
    int power = 1;
    while (power * 2 <= k) power *= 2;
    l = l * power / k;
  }
  // The gate is a percentage, with 0 read as 100: a gate of 50 turns 480 into 240. Callers that
  // need the undiminished step pass withGate as false.
  if (withGate) l = l * std::min<int>(state.gate ? state.gate : 100, 255) / 100;
  return std::max(1, l);
}

BEGIN_MESSAGE_MAP(CNoteRollWnd, CEditorPane)
  ON_MESSAGE(WM_PIANO_DRAIN, &CNoteRollWnd::OnDrain)
  ON_MESSAGE(WM_PIANO_FOLLOW_SELECTION, &CNoteRollWnd::OnFollowSelection)
  ON_WM_LBUTTONDOWN()
  ON_WM_TIMER()
  ON_WM_MOUSEMOVE()
  ON_WM_LBUTTONDBLCLK()
  ON_WM_SETFOCUS()
  ON_WM_CONTEXTMENU()
END_MESSAGE_MAP()

CNoteRollWnd::CNoteRollWnd(CPlugSysDoc* doc) : CEditorPane(doc) {
  m_background = RGB(250, 250, 250);
  m_zoom = 12;
  // The order is a contract: other code names tools by index, with 0 the arrow, which
  // SelectTool(0) and the double click rely on. The scissors, glue and brush hold pointers to
  // methods of this class and do their work through them.
  m_tools = {new CPianoArrowTool(this), new CPianoPenTool(this), new CEraserTool(this, 10006U),
             new CScissorsTool(this, 10007U, static_cast<CScissorsTool::CutOp>(&CNoteRollWnd::Divide)),
             new CGlueTool(this, 10008U, static_cast<CGlueTool::JoinOp>(&CNoteRollWnd::Glue)),
             new CBrushTool(this, 10009U, static_cast<CBrushTool::PhaseOp>(&CNoteRollWnd::BrushPhase),
                            static_cast<CBrushTool::PaintOp>(&CNoteRollWnd::BrushPaint))};
  SelectTool(0);
}

// Notes still sounding get their note-off while the document can still be reached.
CNoteRollWnd::~CNoteRollWnd() { StopAudition(); }

// ---------------------------------------------------------------- geometry

int CNoteRollWnd::PitchFromY(int contentY) const {
  // Rows count down from pitch 127. With rows 10 high, a y of 675 lies in row 67 and gives pitch
  // 60; a negative y counts as row -1 and is clamped to 127. The row height is raised to 1 so the
  // division is defined.
  const int h = std::max(1, GetRowHeight());
  return std::clamp(127 - (contentY < 0 ? -1 : contentY / h), 0, 127);
}

// Shifts by the distance from one pitch to another: 67 moved from 60 to 64 becomes 71. Each pitch
// is clamped alone, so notes of a chord pushed past the edge can end on the same pitch.
int CNoteRollWnd::MovedPitch(int pitch, int from, int to) const { return std::clamp(pitch + to - from, 0, 127); }

// Keeps the tools at the given positions, in the given order, which becomes their new numbering,
// and deletes the others. Each position may be named only once: a second mention would find the
// null left by the first. A position out of range throws from at().
void CNoteRollWnd::KeepTools(std::initializer_list<int> positions) {
  std::vector<CTool*> kept;
  for (int i : positions) {
    kept.push_back(m_tools.at(static_cast<size_t>(i)));
    // Cleared so that the delete loop below passes over a tool that is kept.
    m_tools[static_cast<size_t>(i)] = nullptr;
  }
  for (CTool* tool : m_tools) delete tool;
  m_tools = std::move(kept);
  // The tool in use may be among those deleted, so the first kept one takes over.
  SelectTool(0);
}

int CNoteRollWnd::TimeToX(int ticks) {
  // Content x, before scrolling is taken off. Times at or before the start of the display collapse
  // to 0. Others are rounded to the nearest pixel: at 12 ticks per pixel, 100 ticks from the start
  // give (100 + 6) / 12 = 8.
  if (ticks <= m_startTime) return 0;
  const int z = std::max<int>(1, m_zoom);
  return (ticks - m_startTime + z / 2) / z;
}

CRect CNoteRollWnd::GetItemRect(const PianoNote& note) {
  const int h = GetRowHeight();
  const int left = TimeToX(note.start) - m_originX;
  // The width is the difference of two rounded ends, not a rounded length, so a note ends on the
  // very pixel where the next one starts. Very short notes still get two pixels to be seen and
  // hit.
  const int w = TimeToX(note.start + note.length) - m_originX - left;
  const int top = RowOfPitch(note.pitch) * h - m_originY;
  return CRect(left, top, left + (w > 1 ? w : 2), top + h);
}

void CNoteRollWnd::SetZoomY(int zoomY) {
  // Changes the row height while keeping a chosen row where it is on the screen. The choice is a
  // row of the selected notes in view, else the caret's row if visible, else the top row. All of
  // it is measured before m_zoomY changes, since pixel positions mean other rows afterwards.
  const int h = std::max(1, GetRowHeight());
  CRect client(0, 0, 0, 0);
  if (GetSafeHwnd()) GetClientRect(&client);
  const int t0 = XToTime(m_originX), t1 = XToTime(m_originX + client.Width());
  const int firstRow = m_originY / h, lastRow = (m_originY + client.Height()) / h;
  auto visible = [&](int time, int row) { return time >= t0 && time < t1 && row >= firstRow && row <= lastRow; };
  std::vector<int> rows;
  if (const PianoBlockList* list = CurrentList(); list && m_pDoc) {
    CDocAccess read(m_pDoc);
    if (read.IsOpen())
      for (const PianoNote& n : list->notes) {
        // The notes are sorted by start, so nothing further on can begin inside the view.
        if (n.start >= t1) break;
        if (visible(n.start, RowOfPitch(n.pitch)) && m_pDoc->IsEventSelected(list->track, list->block, n.event))
          rows.push_back(RowOfPitch(n.pitch));
      }
  }
  int reference = ZoomReferenceRow(rows);
  if (reference < 0 && m_caretShown && visible(m_caretTime, RowOfPitch(m_caretPitch))) reference = RowOfPitch(m_caretPitch);
  // Distance of the reference row from the window's top at the old height; ZoomScrollFor tries to
  // restore it.
  const int d = reference * h - m_originY;
  // A range keeps its rows, a row it covers in part counting whole.
  const bool range = m_range.left != -1;
  // With rows 10 high, a range from 31 to 49 covers rows 3 up to, but not including, 5. At height
  // 20 it becomes 61 to 99.
  const int rangeTop = m_range.top / h, rangeBottom = (m_range.bottom + h - 1) / h;
  m_zoomY = std::clamp(zoomY, 1, 25);
  const int g = GetRowHeight();
  if (g > 0) {
    if (range) {
      m_range.top = rangeTop * g + 1;
      m_range.bottom = std::max<int>(m_range.top, rangeBottom * g - 1);
    }
    m_originY = reference >= 0 ? ZoomScrollFor(reference, d, g) : g * firstRow;
  }
  if (GetSafeHwnd()) Invalidate(FALSE);
  // The caret keeps one row's height.
  if (m_caretShown) CreateCaret();
}

int CNoteRollWnd::ZoomReferenceRow(const std::vector<int>& rows) const {
  // The smallest row number, which is the highest pitch, or -1 for an empty list.
  return rows.empty() ? -1 : *std::min_element(rows.begin(), rows.end());
}

int CNoteRollWnd::ZoomScrollFor(int row, int d, int g) const {
  // Scroll position that puts the row d pixels below the top, rounded to a whole row. For row 10,
  // d = 45 and height 20, y is 155; the remainder 15 is more than half a row, so the result is
  // 160.
  const int y = std::max(0, row * g - d);
  return g * (y / g + (y % g > g / 2 ? 1 : 0));
}

void CNoteRollWnd::ScrollBy(int dx, int dy) {
  CEditorPane::ScrollBy(dx, dy);
  if (!m_caretShown || !GetSafeHwnd()) return;
  CRect client;
  GetClientRect(&client);
  const int left = XToTime(m_originX), right = XToTime(m_originX + client.Width());
  // A caret left behind by the scroll jumps to the left edge in time, while its pitch goes to the
  // nearest visible row.
  if (m_caretTime < left || m_caretTime >= right) m_caretTime = left;
  HoldCaretPitch(false);
  PlaceCaret();
  Invalidate(FALSE);
}

// Keeps the caret's row in view in two ways. While scrolling, showing is false and the pitch is
// clamped to the nearest visible row. When the caret is about to appear, a pitch out of view moves
// to the top row instead.
void CNoteRollWnd::HoldCaretPitch(bool showing) {
  CRect client(0, 0, 0, 0);
  if (GetSafeHwnd()) GetClientRect(&client);
  const int h = std::max(1, GetRowHeight());
  const int top = 127 - m_originY / h, bottom = std::max(127 - (m_originY + client.Height()) / h, 0);
  // The inner max keeps the upper bound from falling below the lower one, for which std::clamp is
  // undefined.
  if (!showing) m_caretPitch = std::clamp(m_caretPitch, bottom, std::max(bottom, top));
  else if (m_caretPitch > top || m_caretPitch < bottom) m_caretPitch = PitchFromY(m_originY);
}

void CNoteRollWnd::SetPlayPosition(int ticks) {
  const int before = m_originX;
  CEditorPane::SetPlayPosition(ticks);
  // The base call may scroll; comparing the origin before and after reveals a jump. With
  // continuous play scrolling on, the caret stays where the user put it.
  if (!m_caretShown || m_playScroll || m_originX == before) return;
  // The song went out of view and the pane jumped after it: the caret comes along.
  m_caretTime = ticks;
  PlaceCaret();
  if (GetSafeHwnd()) Invalidate(FALSE);
}

// ---------------------------------------------------------------- the mirror

bool CNoteRollWnd::AcceptsEvent(const tagMPEVENT& e) {
  // The kind alone does not settle it for tagged events: their data must also pass
  // IsTaggedDataEvent.
  return e.kind == MPEVENT_NOTE || (e.kind == kTaggedKind && IsTaggedDataEvent(e));
}

// Rebuilds one block's notes from the song. Event times count from the block's start, so
// list.start, which ReadBlock has just set, is added to each. The caller must already hold the
// song open for reading.
BOOL CNoteRollWnd::ReadList(PianoBlockList& list) {
  list.notes.clear();
  if (!ReadBlock(m_pDoc, list.track, list.block, &list)) return FALSE;
  OnListBegin(list);
  POSITION event = nullptr, next = nullptr;
  tagMPEVENT e{};
  BOOL ok = m_pDoc->GetFirstEventEx(list.track, list.block, &event, &e, &next, MPFILTER_ALLKINDS);
  while (ok && event) {
    // The hook sees every event read, including those that do not become notes below.
    OnListEvent(list, event, e);
    if (e.kind == MPEVENT_NOTE)
      list.notes.push_back({list.start + static_cast<int>(e.time), event, static_cast<int>(e.duration), e.bytes[0] & 0x7F, false, e.bytes[1]});
    else if (AcceptsEvent(e))
      list.notes.push_back({list.start + static_cast<int>(e.time), event, TaggedLength(e), e.data[1] & 0x7F, true, e.data[2]});
    // The record may own data, so it is cleared before the next read overwrites it; the clearing
    // after the loop serves the last read.
    CEventTransform::ClearEventRecord(e);
    if (!next) break;
    ok = m_pDoc->GetNextEventEx(list.track, list.block, &event, &e, &next, MPFILTER_ALLKINDS);
  }
  CEventTransform::ClearEventRecord(e);
  // The order by start is an invariant: loops break on it, AddEvent inserts by it and DrawList
  // resumes by it. A stable sort leaves notes of equal start in the song's order, which decides
  // the one drawn on top.
  std::stable_sort(list.notes.begin(), list.notes.end(), [](const PianoNote& a, const PianoNote& b) { return a.start < b.start; });
  return TRUE;
}

void CNoteRollWnd::LoadBlocks(const std::vector<std::pair<POSITION, POSITION>>& blocks) {
  m_shown = blocks;
  // Tells PaneShownBlocks that a set was chosen, so blocks restored with the song no longer
  // replace it.
  m_shownSet = true;
  Reload();
}

// Reads every shown block again. On FALSE the song could not be opened, and mirror and queue are
// untouched, so the attempt can be repeated. On success, pointers got earlier from CurrentList no
// longer hold.
BOOL CNoteRollWnd::Reload() {
  if (!m_pDoc) return FALSE;
  CDocAccess read(m_pDoc);
  if (!read.IsOpen()) return FALSE;
  int resolution = 0;
  if (m_pDoc->GetTimeValue(2, &resolution) && resolution > 0) m_ticksPerQuarter = resolution;
  std::vector<std::pair<POSITION, POSITION>> shown = m_shown;
  // The current block is shown even when the chosen set does not name it; otherwise CurrentList
  // would find nothing to edit.
  if (m_block && std::find(shown.begin(), shown.end(), std::make_pair(m_track, m_block)) == shown.end())
    shown.emplace_back(m_track, m_block);
  std::vector<PianoBlockList> lists;
  for (const auto& [track, block] : shown) {
    PianoBlockList list;
    list.track = track;
    list.block = block;
    // A block that can no longer be read is simply left out.
    if (ReadList(list)) lists.push_back(std::move(list));
  }
  m_lists = std::move(lists);
  ++m_reads;
  // The full read already contains whatever was queued.
  m_queuedEvents.clear();
  m_reloadQueued = false;
  OnListsLoaded();
  if (GetSafeHwnd()) Invalidate(FALSE);
  return TRUE;
}

const PianoBlockList* CNoteRollWnd::CurrentList() const {
  // Points into m_lists, so it is good only until the next Reload. The result is null when no
  // block is current or its list could not be read.
  for (const PianoBlockList& l : m_lists)
    if (l.track == m_track && l.block == m_block) return &l;
  return nullptr;
}

void CNoteRollWnd::QueueDrain() {
  // However many notifications arrive, one message is posted; OnDrain lets the next one through.
  // Without a window the changes stay queued.
  if (m_drainQueued || !GetSafeHwnd()) return;
  m_drainQueued = true;
  PostMessage(WM_PIANO_DRAIN);
}

void CNoteRollWnd::RemoveEvent(POSITION track, POSITION block, POSITION event) {
  for (PianoBlockList& list : m_lists) {
    if (list.track != track || list.block != block) continue;
    auto it = std::find_if(list.notes.begin(), list.notes.end(), [&](const PianoNote& n) { return n.event == event; });
    if (it == list.notes.end()) continue;
    // The old place is added to the repaint area before the note, and with it its rectangle, is
    // gone.
    m_pendingInvalid.UnionRect(m_pendingInvalid, GetItemRect(*it));
    list.notes.erase(it);
    // drawStart is an index into the notes and means nothing once they shift.
    list.drawStart = 0;
  }
  // A pending read of the same event is dropped too: by the time of the drain its handle may name
  // nothing.
  std::erase_if(m_queuedEvents, [&](const std::array<POSITION, 3>& q) { return q[0] == track && q[1] == block && q[2] == event; });
}

void CNoteRollWnd::AddEvent(POSITION track, POSITION block, POSITION event) {
  tagMPEVENT e{};
  // The event is read as it is now, so several edits to it before the drain end in its latest
  // state. If it cannot be read, the mirror is left as it is.
  if (!m_pDoc->GetEventEx(track, block, event, &e, MPFILTER_ALLKINDS)) {
    CEventTransform::ClearEventRecord(e);
    return;
  }
  for (PianoBlockList& list : m_lists) {
    if (list.track != track || list.block != block) continue;
    // An event may be queued more than once, or still be listed from before; without this it would
    // appear twice.
    std::erase_if(list.notes, [&](const PianoNote& n) { return n.event == event; });
    list.drawStart = 0;
    // An event that has turned into something other than a note is thereby removed and not put
    // back.
    if (!AcceptsEvent(e)) continue;
    const PianoNote note = e.kind == MPEVENT_NOTE
                               ? PianoNote{list.start + static_cast<int>(e.time), event, static_cast<int>(e.duration), e.bytes[0] & 0x7F, false, e.bytes[1]}
                               : PianoNote{list.start + static_cast<int>(e.time), event, TaggedLength(e), e.data[1] & 0x7F, true, e.data[2]};
    // After the notes of the same time, as a read of the whole block orders them.
    auto at = std::upper_bound(list.notes.begin(), list.notes.end(), note.start,
                               [](int start, const PianoNote& n) { return start < n.start; });
    m_pendingInvalid.UnionRect(m_pendingInvalid, GetItemRect(*list.notes.insert(at, note)));
  }
  CEventTransform::ClearEventRecord(e);
}

void CNoteRollWnd::OnEventEdit(const tagMPNOTIFY& r) {
  // A link block shows its source's events under its own address: read again.
  const bool links = std::any_of(m_lists.begin(), m_lists.end(), [](const PianoBlockList& l) { return l.link; });
  if (!FollowsEventEdits() || links || m_reloadQueued) {
    // From here on single events are no longer tracked: the coming full read covers them.
    m_reloadQueued = true;
    return;
  }
  // Where the record names an event in its second address, that is the one to read; otherwise the
  // first address serves for both the removal and the reading.
  const MPOBJECTID& added = r.second.event ? r.second : r.first;
  auto queue = [&] {
    if (Shows(added.track, added.block)) m_queuedEvents.push_back({added.track, added.block, added.event});
  };
  // The code picks one of three treatments: take the old note out and queue the event for reading,
  // only take it out, or only queue it. Removal is immediate, but reading waits for the drain, as
  // the song may still be inside the edit that sent this.
  if (r.code & 0x290000) {
    RemoveEvent(r.first.track, r.first.block, r.first.event);
    queue();
  } else if ((r.code & 0x160000) == 0x40000) {
    RemoveEvent(r.first.track, r.first.block, r.first.event);
  } else if ((r.code & 0x160000) == 0x20000 || (r.code & 0x160000) == 0x100000) {
    queue();
  }
}

// Brings the mirror up to date. FALSE means the song could not be opened; the queue is then kept
// for another try. The changed area is reported for event edits only: after a full read it stays
// empty, though the whole window is repainted.
BOOL CNoteRollWnd::ApplyQueuedChanges(CRect* changed) {
  if (changed) changed->SetRectEmpty();
  if (m_reloadQueued) {
    if (!Reload()) return FALSE;
    // Reload has already invalidated the whole window.
    m_pendingInvalid.SetRectEmpty();
    return TRUE;
  }
  if (!m_queuedEvents.empty()) {
    CDocAccess read(m_pDoc);
    if (!read.IsOpen()) return FALSE;
    for (const std::array<POSITION, 3>& q : m_queuedEvents) AddEvent(q[0], q[1], q[2]);
    // Emptied only after every event was handled, and only when the read had opened.
    m_queuedEvents.clear();
  }
  if (m_pendingInvalid.IsRectEmpty()) return TRUE;
  // The outline reaches a pixel past the note's rectangle.
  CRect area = m_pendingInvalid;
  area.InflateRect(1, 1);
  m_pendingInvalid.SetRectEmpty();
  if (GetSafeHwnd()) InvalidateRect(&area, FALSE);
  if (changed) *changed = area;
  return TRUE;
}

bool CNoteRollWnd::Shows(POSITION track, POSITION block) const {
  return std::any_of(m_lists.begin(), m_lists.end(), [&](const PianoBlockList& l) { return l.track == track && l.block == block; });
}

LRESULT CNoteRollWnd::OnDrain(WPARAM, LPARAM) {
  // Cleared first, so a change that arrives while the queue is being applied can post a message of
  // its own.
  m_drainQueued = false;
  if (ApplyQueuedChanges(&m_lastChanged)) return 0;
  // The song is inside another bracket: try again shortly rather than wait for a notification
  // that may never come.
  if (!m_retryTimer) m_retryTimer = SetTimer(kRetryTimer, kRetryMs);
  return 0;
}

void CNoteRollWnd::OnTimer(UINT_PTR id) {
  if (id == kAuditionTimer) {
    // One shot: the timer is killed together with the sound it was timing.
    StopAuditionTimer();
    return;
  }
  if (id != kRetryTimer) {
    CEditorPane::OnTimer(id);
    return;
  }
  // Stopped before the new attempt, since OnDrain starts it again only when m_retryTimer is 0.
  KillTimer(m_retryTimer);
  m_retryTimer = 0;
  OnDrain(0, 0);
}

void CNoteRollWnd::OnSelectionChanged(const tagMPNOTIFY& record) {
  // A record without a track is taken to concern every block; one that names another block is
  // ignored.
  if (record.first.track && (record.first.track != m_track || record.first.block != m_block)) return;
  if (!GetSafeHwnd()) return;
  // Every change is drawn, a selection of several notes too.
  Invalidate(FALSE);
  // The scroll to the selection is posted, not done here, because the song may still be inside the
  // edit that changed it. The flag folds a run of changes into one message and stays false if the
  // post fails.
  if (!m_selectionFollows || m_followPosted) return;
  m_followPosted = PostMessage(WM_PIANO_FOLLOW_SELECTION) != FALSE;
}

LRESULT CNoteRollWnd::OnFollowSelection(WPARAM, LPARAM) {
  // Scrolls to the selection when it is exactly one event and brings the caret to its time. With
  // several selected, time stays -1 and nothing moves. An event that is not a note gives a time
  // but no pitch, so the view then scrolls sideways only.
  m_followPosted = false;
  const PianoBlockList* list = CurrentList();
  if (!m_pDoc || !list) return 0;
  int time = -1, pitch = -1;
  size_t count = 0;
  {
    // The read is confined to this scope and is closed before the view is scrolled.
    CDocAccess read(m_pDoc);
    if (!read.IsOpen()) return 0;
    CPtrList selected;
    m_pDoc->CollectSelEvents(list->track, list->block, &selected);
    count = static_cast<size_t>(selected.GetCount());
    tagMPEVENT e{};
    if (count == 1 && m_pDoc->GetEventEx(list->track, list->block, static_cast<POSITION>(selected.GetHead()), &e, MPFILTER_ALLKINDS)) {
      time = list->start + static_cast<int>(e.time);
      if (AcceptsEvent(e)) pitch = PitchOf(e);
    }
    CEventTransform::ClearEventRecord(e);
  }
  if (count == 0) {
    Invalidate(FALSE);
    return 0;
  }
  if (time < 0) return 0;
  auto* view = dynamic_cast<CPianoView*>(GetParent());
  if (view) view->ScrollToTime(time);
  // The caret takes the event's time but keeps its own row.
  MoveCaretTime(time, m_caretPitch);
  PlaceCaret();
  if (view && pitch >= 0) view->ScrollToPitch(pitch);
  return 0;
}

void CNoteRollWnd::OnLButtonDown(UINT flags, CPoint point) {
  // The caret moves before the tool acts, so it marks the press even when a drag follows.
  MoveCaretTime(SnapToGrid(XToTime(point.x + m_originX)), PitchFromY(point.y + m_originY));
  PlaceCaret();
  CEditorPane::OnLButtonDown(flags, point);
  // The note sounded by the press is silenced as soon as the base class has finished with the
  // press.
  StopAuditionTimer();
}

void CNoteRollWnd::PaneSelectBlock(POSITION track, POSITION block) {
  m_track = track;
  m_block = block;
  Reload();
}

// Works out which blocks to show and returns them with display names, also storing them as the
// shown set. The wanted list acts only as a filter on a walk through the song, so the result is in
// song order and blocks that no longer exist drop out.
std::vector<CEditorPane::ShownBlock> CNoteRollWnd::PaneShownBlocks() {
  std::vector<ShownBlock> result;
  CDocAccess read(m_pDoc);
  if (!read.IsOpen()) return result;
  // The blocks restored from the song's parameters, else the song's selected blocks, else
  // every block of the MIDI tracks.
  std::vector<std::pair<POSITION, POSITION>> wanted;
  if (auto* persist = dynamic_cast<CPersistDoc*>(m_pDoc); persist && !m_shownSet) {
    for (POSITION p = persist->m_restoredBlocks.GetHeadPosition(); p;) {
      const CBlockListEntry& e = persist->m_restoredBlocks.GetNext(p);
      // Used once: the restored list is emptied below, and the set is then remembered in m_shown.
      wanted.emplace_back(e.track, e.block);
    }
    persist->m_restoredBlocks.RemoveAll();
  }
  if (wanted.empty() && m_shownSet) wanted = m_shown;
  if (wanted.empty()) {
    POSITION p = m_pDoc->RebuildBlockSelection();
    while (p) {
      POSITION track = nullptr, block = nullptr;
      m_pDoc->GetNextSelBlock(p, &track, &block);
      wanted.emplace_back(track, block);
    }
  }
  POSITION track = nullptr, next = nullptr;
  _MPTRACKINFO t{};
  BOOL ok = m_pDoc->GetFirstTrack(&track, &t, &next, 31 | MPFILTER_NAME);
  for (int index = 0; ok && track; ++index) {
    const CString trackName = t.name ? CString(t.name) : CString();
    const bool midi = t.type == 2;
    CoTaskMemFree(t.name);
    t.name = nullptr;
    // Track 0 is passed over whatever its type, though it counts in the numbers shown. A block is
    // labelled like "2 Bass : 1 Intro", with blocks numbered from 1 within their track.
    if (index > 0 && midi) {
      POSITION block = nullptr, nextBlock = nullptr;
      _MPBLOCKINFO b{};
      BOOL okBlock = m_pDoc->GetFirstBlock(track, &block, &b, &nextBlock, 31 | MPFILTER_NAME);
      for (int n = 1; okBlock && block; ++n) {
        const CString blockName = b.name ? CString(b.name) : CString();
        // The name was copied just above, so the record's own memory can go before the next read
        // fills it again.
        FreeBlockInfo(b);
        // An empty wanted list lets every block through.
        const bool take = wanted.empty() || std::find(wanted.begin(), wanted.end(), std::make_pair(track, block)) != wanted.end();
        if (take) {
          CString name;
          name.Format("%d %s : %d %s", index, static_cast<LPCSTR>(trackName), n, static_cast<LPCSTR>(blockName));
          result.push_back({name, track, block});
        }
        if (!nextBlock) break;
        okBlock = m_pDoc->GetNextBlock(track, &block, &b, &nextBlock, 31 | MPFILTER_NAME);
      }
      FreeBlockInfo(b);
    }
    if (!next) break;
    ok = m_pDoc->GetNextTrack(&track, &t, &next, 31 | MPFILTER_NAME);
  }
  CoTaskMemFree(t.name);
  m_shown.clear();
  for (const ShownBlock& b : result) m_shown.emplace_back(b.track, b.block);
  // The next call thus starts from this result and not from the song's selection.
  m_shownSet = true;
  return result;
}

void CNoteRollWnd::PaneSetShownBlocks(const std::vector<std::pair<POSITION, POSITION>>& blocks) { LoadBlocks(blocks); }

int CNoteRollWnd::PaneOnNotify(const tagMPNOTIFY* record) {
  if (!record) return 0;
  if (record->kind == MPNOTIFY_VIEWCODE) {
    // A view code picks the tool and touches no note, so nothing is queued.
    SelectTool(ToolForCode(static_cast<int>(record->value)));
    return 1;
  }
  // The undo history's name changing changes no note, nor does the host's idle tick, which
  // comes after every message the program handles: read again on it, and the read's own
  // repaint and post would bring the next tick, for as long as the roll is open.
  if (record->kind == MPNOTIFY_UNDO || record->kind == MPNOTIFY_IDLE) return 1;
  // Events selected or deselected, in a block or one by one: the notes stay as they are. An
  // event's own selection edit is one too; taken as a change of the note it would drop the note
  // from the lists while the pane's own selection walk reads them.
  const bool selects = record->kind == MPNOTIFY_SELECT && ((record->level == MPLEVEL_BLOCK && (record->value & 1)) ||
                                                          (record->level == MPLEVEL_EVENT && !(record->value & 1)));
  if (selects || (record->kind == MPNOTIFY_EDIT && record->level == MPLEVEL_EVENT && record->code == kSelectionOnlyEdit)) {
    OnSelectionChanged(*record);
    return 1;
  }
  // An event edit can be followed one event at a time; any other change that gets this far has the
  // whole mirror read again.
  if (record->kind == MPNOTIFY_EDIT && record->level == MPLEVEL_EVENT) OnEventEdit(*record);
  else m_reloadQueued = true;
  QueueDrain();
  return 1;
}

// ---------------------------------------------------------------- drawing

void CNoteRollWnd::DrawMeasureLines(CDC* pDC, const CRect& clip) {
  int measure = 0, beat = 0;
  UINT tick = 0;
  // Only the measure number matters here; the loop below starts from that measure's first beat.
  // Clamping to 0 keeps a time before the song from being looked up.
  if (!m_pDoc->TicksToPosition(std::max(0, XToTime(m_originX + clip.left)), &measure, &beat, &tick, MPTIME_TICKS, 0)) return;
  // The starts of the measures from the one at the left edge to the first right of the clip, and
  // the x of those inside it.
  std::vector<int> starts, lines;
  // The guard ends the walk even if the measure starts stop advancing toward the right edge.
  for (int guard = 0; guard < 10000; ++guard, ++measure) {
    int64_t start = 0;
    if (!m_pDoc->PositionToTicks(measure, 1, 0, &start, MPTIME_TICKS, 0)) return;
    // Stored before the test for the edge, so the list also holds the first start beyond the clip.
    // DrawGridLines works on pairs and needs it to close the last visible measure.
    starts.push_back(static_cast<int>(start));
    const int x = TimeToX(static_cast<int>(start)) - m_originX;
    if (x > clip.right) break;
    if (x >= clip.left) lines.push_back(x);
  }
  DrawGridLines(pDC, clip, starts);
  // The bar lines over the grid.
  for (int x : lines) pDC->FillSolidRect(x, clip.top, 1, clip.Height(), kMeasureColour);
}

void CNoteRollWnd::DrawGridLines(CDC* pDC, const CRect& clip, const std::vector<int>& starts) {
  std::vector<int> beats;
  CPen dotted(PS_DOT, 1, kRowColour);
  CPen* oldPen = pDC->SelectObject(&dotted);
  // The gaps of the dotted lines then show what lies below them instead of the background colour.
  const int oldMode = pDC->SetBkMode(TRANSPARENT);
  for (size_t i = 0; i + 1 < starts.size(); ++i) {
    const int a = starts[i], b = starts[i + 1];
    MPMETER meter{};
    // The meter is asked for at each measure's start, so a change of meter alters the beats from
    // there on.
    if (!m_pDoc->GetMeterEx(a, &meter) || meter.ticksPerBeat == 0) break;
    const int grid = GetGridTicks(a);
    if (grid <= 0) break;
    // Counting starts afresh at each measure, so a grid that does not divide the measure evenly is
    // realigned at the next bar line.
    for (int t = a; t < b; t += grid) {
      const int x = TimeToX(t) - m_originX;
      if (x > clip.right) break;
      if (x < clip.left) continue;
      // With 480 ticks per beat and a grid of 240, the offsets 240 and 720 get dotted lines, while
      // 0 and 480 are beats. Beats are collected and drawn solid after the loop, over the dots.
      if ((t - a) % static_cast<int>(meter.ticksPerBeat) != 0) {
        pDC->MoveTo(x, clip.top);
        pDC->LineTo(x, clip.bottom);
      } else {
        beats.push_back(x);
      }
    }
  }
  pDC->SetBkMode(oldMode);
  // The dotted pen must be out of the device context before it is destroyed at the end of the
  // method.
  pDC->SelectObject(oldPen);
  for (int x : beats) pDC->FillSolidRect(x, clip.top, 1, clip.Height(), kRowColour);
}

// DrawList resumes each list at drawStart, which holds only while the left edge stays or moves
// right: the notes skipped ended left of the earlier span. Once the edge moves left they may be
// visible again, so the starts are forgotten.
void CNoteRollWnd::KeepDrawStarts(const CRect& clip) {
  const int left = m_originX + clip.left;
  if (left < m_lastLeft) ForgetDrawStarts();
  m_lastLeft = left;
  m_drawWalk = 0;
}

void CNoteRollWnd::ForgetDrawStarts() {
  for (PianoBlockList& list : m_lists) list.drawStart = 0;
}

// Draws one block's notes that touch the span t0 to t1. Notes are gathered first, then drawn
// unselected before selected. Only the current block's notes can appear selected.
void CNoteRollWnd::DrawList(CDC* pDC, const CRect& clip, size_t index, COLORREF colour, int t0, int t1, CPen* outline) {
  PianoBlockList& list = m_lists[index];
  const bool current = list.track == m_track && list.block == m_block;
  const int h = std::max(1, GetRowHeight());
  const int firstRow = (m_originY + clip.top) / h, lastRow = (m_originY + clip.bottom) / h;
  std::vector<const PianoNote*> shown;
  // From where the last drawing began: the first note not ending left of the span becomes the
  // start of the next; when none is in the span, the first one right of it.
  bool met = false;
  for (size_t i = std::min(list.drawStart, list.notes.size()); i < list.notes.size(); ++i) {
    const PianoNote& n = list.notes[i];
    ++m_drawWalk;
    // Sorted by start, so the rest lies right of the span too.
    if (n.start > t1) {
      if (!met) list.drawStart = i;
      break;
    }
    // Take notes at 0 to 100, 50 to 2000 and 120 to 200, with the span beginning at 1000. The
    // first and third are skipped, and drawStart becomes 1, the long note. The third is looked at
    // again next time, as the list is not sorted by end.
    if (n.start + n.length < t0) continue;
    if (!met) {
      met = true;
      list.drawStart = i;
    }
    // The row is tested only after drawStart is settled, so a vertical scroll does not spoil the
    // resume point.
    const int row = 127 - n.pitch;
    if (row >= firstRow && row <= lastRow) shown.push_back(&n);
  }
  if (shown.empty()) return;
  // Selected notes are drawn last, over the others. Many notes in view take the block's
  // selection in one walk; a few are asked about one by one.
  std::vector<POSITION> selection;
  // Asking the song once per note costs a call each; above the limit a single walk over the
  // selected events replaces them.
  const bool walked = current && shown.size() > kSelectionWalkNotes;
  if (walked) {
    POSITION event = nullptr, next = nullptr;
    tagMPEVENT e{};
    BOOL ok = m_pDoc->GetFirstEventEx(list.track, list.block, &event, &e, &next, MPFILTER_SELECTED | MPFILTER_ALLKINDS);
    while (ok && event) {
      selection.push_back(event);
      CEventTransform::ClearEventRecord(e);
      if (!next) break;
      ok = m_pDoc->GetNextEventEx(list.track, list.block, &event, &e, &next, MPFILTER_SELECTED | MPFILTER_ALLKINDS);
    }
    CEventTransform::ClearEventRecord(e);
    // Sorted for the binary search in isSelected.
    std::sort(selection.begin(), selection.end());
  }
  auto isSelected = [&](const PianoNote& n) {
    if (!current) return false;
    if (walked) return std::binary_search(selection.begin(), selection.end(), n.event);
    return m_pDoc->IsEventSelected(list.track, list.block, n.event) != FALSE;
  };
  std::vector<CRect> selected;
  CBrush fill(colour), tagged(kTaggedColour), chosen(kSelectedColour);
  CPen* oldPen = pDC->SelectObject(outline);
  CBrush* oldBrush = pDC->SelectObject(&fill);
  CBrush* brush = &fill;
  auto draw = [&](CRect r, CBrush* with) {
    // Cutting to the clip below can leave almost nothing, so the two-pixel minimum is applied
    // again.
    if (r.Width() < 2) r.right = r.left + 2;
    if (with != brush) pDC->SelectObject(brush = with);
    pDC->RoundRect(r.left, r.top, r.right, r.bottom, 10, 10);
  };
  for (const PianoNote* n : shown) {
    CRect r = GetItemRect(*n);
    // A long note is cut ten pixels outside the clip, as wide as the corner ellipse, so its
    // rounded corners do not show at the cut.
    r.left = std::max<int>(r.left, clip.left - 10);
    r.right = std::min<int>(r.right, clip.right + 10);
    if (isSelected(*n)) {
      // Held back with its cut rectangle for the pass after this loop.
      selected.push_back(r);
      continue;
    }
    draw(r, n->tagged ? &tagged : &fill);
  }
  for (const CRect& r : selected) draw(r, &chosen);
  pDC->SelectObject(oldBrush);
  pDC->SelectObject(oldPen);
}

void CNoteRollWnd::Draw(CDC* pDC, const CRect& clip) {
  // Must come before the lists are drawn, since it decides whether their resume points still hold.
  KeepDrawStarts(clip);
  const int h = std::max(1, GetRowHeight());
  const int r0 = m_originY / h;
  // At most the rows down to pitch 0. With r0 = 120 only 8 rows remain, however tall the clip is.
  const int rows = std::min(128 - r0, clip.bottom / h + 1);
  // The top row may be partly scrolled out: an origin of 25 with rows 10 high starts drawing at
  // -5.
  const int shift = -(m_originY % h);
  for (int i = 0; i <= rows; ++i) {
    const int y = shift + i * h;
    const int pitch = 127 - r0 - i;
    // One step past the last row, a single line closes the grid at the bottom.
    if (i == rows || pitch < 0) {
      pDC->FillSolidRect(clip.left, y, clip.Width(), 1, kRowColour);
      break;
    }
    // At the lowest zooms lines between all rows would run together, so only the pitches divisible
    // by 12, the Cs, get one.
    if (m_zoomY < 3) {
      if (pitch % 12 == 0) pDC->FillSolidRect(clip.left, y, clip.Width(), 1, kRowColour);
    } else if (kBlackKey[pitch % 12]) {
      // Black keys shade their whole row; white ones get just the line at its top.
      pDC->FillSolidRect(clip.left, y, clip.Width() + 1, h + 1, kRowColour);
    } else {
      pDC->FillSolidRect(clip.left, y, clip.Width(), 1, kRowColour);
    }
  }
  if (m_pDoc) DrawMeasureLines(pDC, clip);
  if (m_pDoc) {
    CDocAccess read(m_pDoc);
    if (read.IsOpen()) {
      CPen outline(PS_SOLID, 1, kOutlineColour);
      const int t0 = XToTime(m_originX + clip.left), t1 = XToTime(clip.right + m_originX);
      size_t currentIndex = m_lists.size();
      for (size_t i = 0; i < m_lists.size(); ++i) {
        // The current block is set aside and drawn after the others, so its notes lie on top.
        if (m_lists[i].track == m_track && m_lists[i].block == m_block) {
          currentIndex = i;
          continue;
        }
        DrawList(pDC, clip, i, m_lists[i].hasColour ? m_lists[i].colour : RGB(255, 255, 255), t0, t1, &outline);
      }
      if (currentIndex < m_lists.size()) {
        const PianoBlockList& cur = m_lists[currentIndex];
        const COLORREF colour = cur.hasColour ? cur.colour : RGB(0, 0, 255);
        DrawList(pDC, clip, currentIndex, colour, t0, t1, &outline);
        // The pencil's note as its end follows the pointer.
        if (m_pencil.length > 0) {
          PianoNote drawn = m_pencil;
          // A length above 0 in m_pencil means that a pencil drag is running. The note is not in
          // the song yet, so it is drawn from here.
          drawn.length = PencilLength();
          CBrush fill(colour);
          CPen* oldPen = pDC->SelectObject(&outline);
          CBrush* oldBrush = pDC->SelectObject(&fill);
          const CRect r = GetItemRect(drawn);
          pDC->RoundRect(r.left, r.top, r.right, r.bottom, 10, 10);
          pDC->SelectObject(oldBrush);
          pDC->SelectObject(oldPen);
        }
        // The same holds for a brush stroke: its notes exist only in m_brush until the stroke
        // ends.
        if (!m_brush.empty()) {
          CBrush fill(colour);
          CPen* oldPen = pDC->SelectObject(&outline);
          CBrush* oldBrush = pDC->SelectObject(&fill);
          const int length = PaletteNoteTicks(m_palette, m_ticksPerQuarter, true);
          for (const auto& [time, pitch] : m_brush) {
            CRect r = GetItemRect({time, nullptr, length, pitch, false});
            r.left = std::max<int>(r.left, clip.left - 10);
            r.right = std::min<int>(r.right, clip.right + 10);
            pDC->RoundRect(r.left, r.top, r.right, r.bottom, 10, 10);
          }
          pDC->SelectObject(oldBrush);
          pDC->SelectObject(oldPen);
        }
      }
    }
  }
  CEditorPane::Draw(pDC, clip);
  if (m_caretShown) DrawCaretLine(pDC, clip);
  // Feedback comes last because it is drawn by inverting: repainted over the finished picture, the
  // outlines can later be erased by drawing them once more.
  DrawFeedback(pDC);
}

// ---------------------------------------------------------------- the step cursor

CPoint CNoteRollWnd::GetCaretPoint() {
  return CPoint(TimeToX(m_caretTime) - m_originX, GetRowHeight() * RowOfPitch(m_caretPitch) - m_originY);
}

void CNoteRollWnd::DrawCaretLine(CDC* pDC, const CRect& clip) {
  CPen pen(PS_SOLID, 1, RGB(255, 0, 255));
  CPen* old = pDC->SelectObject(&pen);
  // XOR changes whatever colour lies below, so the line shows over notes and background alike.
  const int mode = pDC->SetROP2(R2_XORPEN);
  const int x = TimeToX(m_caretTime) - m_originX;
  pDC->MoveTo(x, clip.top);
  pDC->LineTo(x, clip.bottom);
  pDC->SetROP2(mode);
  pDC->SelectObject(old);
}

void CNoteRollWnd::CreateCaret() {
  if (!GetSafeHwnd()) return;
  // A system caret has a fixed size, so a new row height means destroying it and making another.
  // SetZoomY and OnSetFocus call this for a caret already shown.
  if (m_caretShown) ::DestroyCaret();
  ::CreateCaret(m_hWnd, nullptr, 10, std::max(1, GetRowHeight()));
  CRect client;
  GetClientRect(&client);
  const int left = XToTime(m_originX), right = XToTime(m_originX + client.Width());
  // The caret is made only at a time within the view; one outside moves to the nearer edge.
  if (m_caretTime < left) m_caretTime = left;
  else if (m_caretTime > right) m_caretTime = right;
  const CPoint at = GetCaretPoint();
  ::SetCaretPos(at.x, at.y);
  ::ShowCaret(m_hWnd);
  m_caretShown = true;
}

void CNoteRollWnd::ShowCaret(BOOL on) {
  if (!on) {
    if (m_caretShown) ::DestroyCaret();
    // The caret's vertical line is part of the drawing and goes only with a repaint.
    if (m_caretShown && GetSafeHwnd()) Invalidate(FALSE);
    m_caretShown = false;
    return;
  }
  if (m_caretShown) return;
  // The row is settled before the caret is made, because CreateCaret takes its position from
  // m_caretPitch.
  HoldCaretPitch(true);
  CreateCaret();
  Invalidate(FALSE);
}

void CNoteRollWnd::PlaceCaret() {
  if (!m_caretShown) return;
  const CPoint at = GetCaretPoint();
  ::SetCaretPos(at.x, at.y);
}

// Changes the caret's logical place and repaints its line; the system caret moves only when
// PlaceCaret is called afterwards. Time is held at 0 or above and pitch within 0 to 127, whatever
// the caller passes.
void CNoteRollWnd::MoveCaretTime(int time, int pitch) {
  if (time != m_caretTime && GetSafeHwnd()) {
    CRect client;
    GetClientRect(&client);
    // Only the one-pixel columns of the old and the new line need a repaint.
    for (int t : {m_caretTime, time}) {
      const int x = TimeToX(t) - m_originX;
      InvalidateRect(CRect(x, client.top, x + 1, client.bottom), FALSE);
    }
  }
  m_caretTime = std::max(0, time);
  m_caretPitch = std::clamp(pitch, 0, 127);
}

void CNoteRollWnd::SetZoom(WORD ticksPerPixel) {
  // Changes the time scale around a reference that keeps its x on the screen: the first selected
  // note in view, else the caret, else the song's current time. If none is in view, this method
  // leaves the scroll position to the base class.
  CRect client(0, 0, 0, 0);
  if (GetSafeHwnd()) GetClientRect(&client);
  const int left = XToTime(m_originX), right = XToTime(m_originX + client.Width());
  auto inside = [&](int t) { return t > left && t < right; };
  int reference = -1;
  if (const PianoBlockList* list = CurrentList(); list && m_pDoc) {
    CDocAccess read(m_pDoc);
    if (read.IsOpen())
      for (const PianoNote& n : list->notes) {
        if (n.start >= right) break;
        if (inside(n.start) && m_pDoc->IsEventSelected(list->track, list->block, n.event)) {
          reference = n.start;
          break;
        }
      }
  }
  int now = 0;
  if (reference < 0 && m_caretShown && inside(m_caretTime)) reference = m_caretTime;
  else if (reference < 0 && m_pDoc && m_pDoc->GetCurrentTime(&now) && inside(now)) reference = now;
  // For a reference at 960 ticks, 12 ticks per pixel and no scroll, g is 80. At 6 ticks per pixel
  // the time lies at 160, so an origin of 80 puts it back at 80.
  const int g = reference >= 0 ? TimeToX(reference) - m_originX : 0;
  const bool range = m_range.left != -1;
  // The range is kept in pixels, so its edges are turned into times before the scale changes and
  // back into pixels after it.
  const int rangeLeft = range ? SnapToGrid(XToTime(m_range.left)) : 0, rangeRight = range ? SnapToGrid(XToTime(m_range.right)) : 0;
  CEditorPane::SetZoom(ticksPerPixel);
  if (range) {
    m_range.left = TimeToX(rangeLeft);
    m_range.right = TimeToX(rangeRight);
  }
  // The reference where it was on the screen.
  if (reference >= 0) m_originX = std::max(0, TimeToX(reference) - g);
  PlaceCaret();
  // The scale and the left edge are both new, so the next drawing looks through the lists from
  // their beginning.
  ForgetDrawStarts();
  if (GetSafeHwnd()) Invalidate(FALSE);
}

void CNoteRollWnd::OnSetFocus(CWnd* old) {
  CEditorPane::OnSetFocus(old);
  // The caret goes with the focus on the desktop: made again here.
  if (m_caretShown) CreateCaret();
}

void CNoteRollWnd::OnContextMenu(CWnd*, CPoint point) {
  CPoint inside = point;
  ScreenToClient(&inside);
  // A menu opened from the keyboard comes with the point -1, -1, which becomes negative here and
  // is raised to the corner.
  inside.x = std::max<LONG>(0, inside.x);
  inside.y = std::max<LONG>(0, inside.y);
  // The cursor comes to the point the menu is for.
  MoveCaretTime(SnapToGrid(XToTime(inside.x + m_originX)), m_caretPitch);
  PlaceCaret();
  Invalidate(FALSE);
  // Paints the moved caret line now, before the menu takes over the message loop.
  UpdateWindow();
  if (auto* frame = dynamic_cast<CPianoPropPage*>(GetParentFrame())) frame->ShowNoteMenu(this, point);
}

// Stretches the range from its anchor to the caret, as for selecting with the keys. The first call
// makes a range of no width on the caret's row and remembers that row as the anchor. Later calls
// move one time edge and one pitch edge.
void CNoteRollWnd::ExtendRangeToCaret() {
  auto repaint = [this] {
    if (!GetSafeHwnd() || m_range.left == -1) return;
    CRect r = VisibleRange();
    r.InflateRect(0, 0, 1, 1);
    InvalidateRect(&r, FALSE);
  };
  // Called before and after the change, so the old outline is cleared as well as the new one
  // drawn.
  repaint();
  const int h = std::max(1, GetRowHeight());
  const int x = TimeToX(SnapToGrid(m_caretTime));
  const int e = h * (128 - m_caretPitch) - 1;  // the bottom of the caret's row
  // With rows 10 high and the caret on pitch 60, the top is 671 and the bottom 679, which is row
  // 67 without its border lines.
  if (m_range.left == -1) {
    m_range.SetRect(x, h * (127 - m_caretPitch) + 1, x, e);
    m_rangeAnchorPitch = m_caretPitch;
  }
  // A caret right of the left edge moves the right edge; otherwise the left edge comes to it.
  if (m_range.left < x) m_range.right = x;
  else m_range.left = x;
  // A caret above the anchor moves the top and one below it the bottom. Back on the anchor's row,
  // both are reset to that single row.
  if (m_rangeAnchorPitch < m_caretPitch) {
    m_range.top = e - h + 1;
  } else if (m_rangeAnchorPitch == m_caretPitch) {
    m_range.top = h * (127 - m_rangeAnchorPitch) + 1;
    m_range.bottom = e;
  } else {
    m_range.bottom = e;
  }
  repaint();
}

// ---------------------------------------------------------------- audition

int CNoteRollWnd::PlayChannel(DWORD trackChannel) {
  // A track with a fixed channel decides. The value -1 means it has none, and then the channel box
  // of the grid bar is used, with 0 when there is no bar or no choice.
  if (trackChannel != static_cast<DWORD>(-1)) return static_cast<int>(trackChannel & 15);
  auto* frame = dynamic_cast<CPianoPropPage*>(GetParentFrame());
  const int box = frame && frame->m_gridBar.GetSafeHwnd() ? GetComboCurSel(&frame->m_gridBar) : 0;
  return box > 0 ? box : 0;
}

BOOL CNoteRollWnd::SendEvent(tagMPEVENT record, BOOL fill) {
  if (!m_pDoc) return FALSE;
  // With fill, the record gets the current track's port, track and fixed channel. Without it the
  // record goes out as given, which is how StopAudition reaches the place where a note was
  // started. The record is a copy, so the caller does not see what was filled in.
  if (fill) {
    if (!m_track) return FALSE;
    CDocAccess read(m_pDoc);
    _MPTRACKINFO t{};
    if (!read.IsOpen() || !m_pDoc->GetTrack(m_track, &t, 0)) return FALSE;
    if (t.name) CoTaskMemFree(t.name);
    record.port = t.port;
    record.track = m_track;
    if (t.channel != static_cast<DWORD>(-1)) record.channel = t.channel;
  }
  return SUCCEEDED(m_pDoc->CallHostObject(&record, 1));
}

BOOL CNoteRollWnd::PlayNote(int pitch, int velocity, int releaseVelocity, int channel) {
  tagMPEVENT e{};
  e.kind = MPEVENT_NOTE;
  e.format = MPTIME_TICKS;
  // A negative channel means that the caller has none to give; the box's choice then stands unless
  // the track has its own.
  e.channel = static_cast<DWORD>(channel >= 0 ? channel & 15 : PlayChannel(static_cast<DWORD>(-1)));
  e.bytes[0] = static_cast<BYTE>(std::clamp(pitch, 0, 127));
  // At least 1, because a MIDI note-on with velocity 0 acts as a note-off.
  e.bytes[1] = static_cast<BYTE>(std::clamp(velocity, 1, 127));
  e.bytes[2] = static_cast<BYTE>(std::clamp(releaseVelocity, 0, 127));
  if (!SendEvent(e, TRUE)) return FALSE;
  // Kept as sent, so its note-off goes where it went.
  if (m_pDoc && m_track) {
    // SendEvent filled in its own copy, so the same values are looked up again for the record that
    // is kept.
    CDocAccess read(m_pDoc);
    _MPTRACKINFO t{};
    if (read.IsOpen() && m_pDoc->GetTrack(m_track, &t, 0)) {
      if (t.name) CoTaskMemFree(t.name);
      e.port = t.port;
      e.track = m_track;
      if (t.channel != static_cast<DWORD>(-1)) e.channel = t.channel;
    }
  }
  // StopAudition ends the notes kept here; a note that could not be sent is not among them.
  m_audition.push_back(e);
  return TRUE;
}

BOOL CNoteRollWnd::PlayEvent(POSITION event) {
  if (!m_pDoc || !m_track || !m_block) return FALSE;
  tagMPEVENT e{};
  {
    // The read ends with this scope, as SendEvent and PlayNote open their own.
    CDocAccess read(m_pDoc);
    if (!read.IsOpen() || !m_pDoc->GetEventEx(m_track, m_block, event, &e, MPFILTER_ALLKINDS)) return FALSE;
  }
  // The note on its own channel (the track's, when it has one) and with its own release.
  int pitch = e.bytes[0], velocity = e.bytes[1], release = e.bytes[2];
  const int channel = static_cast<int>(e.channel & 15);
  if (e.kind == kTaggedKind && IsTaggedDataEvent(e)) {
    // The note's attached message goes first.
    pitch = e.data[1];
    velocity = e.data[2];
    release = 64;
    tagMPEVENT message{};
    message.kind = MPEVENT_SYSEX;
    message.format = MPTIME_TICKS;
    // The first 8 data bytes describe the note; what follows is the message. A length of 20 leaves
    // 12 bytes, and one of 8 or less leaves an empty message.
    message.length = e.length > 8 ? e.length - 8 : 0;
    // Borrowed from e, not copied, so e may be cleared only after the message was sent.
    message.data = e.data + 8;
    SendEvent(message, TRUE);
  } else if (e.kind != MPEVENT_NOTE) {
    CEventTransform::ClearEventRecord(e);
    return FALSE;
  }
  CEventTransform::ClearEventRecord(e);
  return PlayNote(pitch, velocity, release, channel);
}

void CNoteRollWnd::StopAudition() {
  // Each kept note is sent again as a note-off with its release velocity moved to the velocity
  // byte. It goes out unfilled, so it reaches the port and channel of the note-on even if the
  // track has changed since.
  for (tagMPEVENT e : m_audition) {
    if (e.kind != MPEVENT_NOTE) continue;
    e.kind = MPEVENT_NOTEOFF;
    e.bytes[1] = e.bytes[2];
    SendEvent(e, FALSE);
  }
  m_audition.clear();
}

void CNoteRollWnd::StopAuditionTimer() {
  // The timer goes along with the sound; left running, it would cut off the next note too early.
  if (m_auditionTimer && GetSafeHwnd()) KillTimer(m_auditionTimer);
  m_auditionTimer = 0;
  StopAudition();
}

void CNoteRollWnd::StartAuditionTimer() {
  // Callers stop the previous sound first. Without a window no timer runs, and the note lasts
  // until the next StopAudition.
  if (GetSafeHwnd()) m_auditionTimer = SetTimer(kAuditionTimer, kAuditionMs, nullptr);
}

// Sends a key press or release directly. It is not added to m_audition, so StopAudition does not
// end it: each call with on set needs a matching one without it, which goes out with velocity 0.
BOOL CNoteRollWnd::SendKey(int pitch, BOOL on) {
  tagMPEVENT e{};
  e.kind = MPEVENT_NOTE;
  e.format = MPTIME_TICKS;
  e.channel = static_cast<DWORD>(PlayChannel(static_cast<DWORD>(-1)));
  e.bytes[0] = static_cast<BYTE>(std::clamp(pitch, 0, 127));
  e.bytes[1] = on ? 120 : 0;
  e.bytes[2] = 64;
  return SendEvent(e, TRUE);
}

int CNoteRollWnd::PreviousNoteTime(int time, int pitch) const {
  // Latest start of this pitch strictly before the time, or -1. A note starting exactly at the
  // time does not count, so repeated calls move on.
  const PianoBlockList* list = CurrentList();
  int found = -1;
  if (list)
    for (const PianoNote& n : list->notes)
      if (n.pitch == pitch && n.start < time) found = std::max(found, n.start);
  return found;
}

int CNoteRollWnd::NextNoteTime(int time, int pitch) const {
  // The earliest start strictly after the time, with -1 when the pitch has no later note.
  const PianoBlockList* list = CurrentList();
  int found = -1;
  if (list)
    for (const PianoNote& n : list->notes)
      if (n.pitch == pitch && n.start > time && (found < 0 || n.start < found)) found = n.start;
  return found;
}

BOOL CNoteRollWnd::IsInBlockArea(int time, BOOL tell) {
  const PianoBlockList* list = CurrentList();
  if (!list) return FALSE;
  // Only the block's start is a limit here; times past its end are accepted.
  if (time >= list->start) return TRUE;
  if (tell) Tell(IDS_BEFORE_BLOCK);
  return FALSE;
}

// Selects and sounds the notes that start exactly at the caret on its pitch. A note that merely
// passes under the caret is not taken. With no match the selection is still cleared, but nothing
// is played.
void CNoteRollWnd::SelectNotesAtCaret() {
  const PianoBlockList* list = CurrentList();
  if (!m_pDoc || !list) return;
  const POSITION track = list->track, block = list->block;
  std::vector<POSITION> at;
  for (const PianoNote& n : list->notes)
    if (n.start == m_caretTime && n.pitch == m_caretPitch) at.push_back(n.event);
  {
    // The caret is already at these notes, so the view need not follow the selection made here.
    const FollowPause pause(this);
    CDocEdit edit(m_pDoc, "");
    if (!edit.IsOpen()) return;
    m_pDoc->ClearEventSelection();
    // MarkEvent takes the handle by address; the loop variable is a copy, so the list used for
    // playing stays as collected.
    for (POSITION event : at) m_pDoc->MarkEvent(track, block, &event);
  }
  if (at.empty()) return;
  StopAuditionTimer();
  for (POSITION event : at) PlayEvent(event);
  StartAuditionTimer();
}

// Repeats the last chord before the record's time. The record supplies time, length, velocity and
// the selected flag; pitch, channel and the rest come from the copied notes. With notes at 0, 480
// and 480 and a record at 960, the two at 480 are copied to 960.
BOOL CNoteRollWnd::InsertPreviousNotes(const tagMPEVENT& record) {
  const PianoBlockList* list = CurrentList();
  if (!m_pDoc || !list || !IsBlockEditable(TRUE)) return FALSE;
  // The chord: the notes at the latest start before the record's time.
  int chord = -1;
  for (const PianoNote& n : list->notes)
    if (n.start < record.time) chord = std::max(chord, n.start);
  if (chord < 0) return FALSE;
  // Values are copied out of the mirror before the edit, whose notifications may change the list.
  std::vector<PianoNote> notes;
  for (const PianoNote& n : list->notes)
    if (n.start == chord) notes.push_back(n);
  const POSITION track = list->track, block = list->block;
  StopAuditionTimer();
  std::vector<POSITION> copies;
  {
    CString name;
    name.LoadString(IDS_INSERT_EVENT);
    CDocEdit edit(m_pDoc, name);
    if (!edit.IsOpen()) return FALSE;
    for (const PianoNote& n : notes) {
      tagMPEVENT e{};
      // A failure ends the loop but keeps the copies already made; the result is TRUE if there is
      // at least one.
      if (!m_pDoc->GetEventEx(track, block, n.event, &e, MPFILTER_ALLKINDS)) break;
      e.time = record.time;
      // The flag with value 4 marks an event as selected; here the record decides it and not the
      // copied note.
      e.flags = (e.flags & ~4u) | (record.flags & 4u);
      if (e.kind == MPEVENT_NOTE) {
        e.duration = record.duration;
        e.bytes[1] = record.bytes[1];
      } else {
        for (int i = 0; i < 4; ++i) e.data[4 + i] = static_cast<BYTE>(record.duration >> (8 * i));
        e.data[2] = record.bytes[1];
      }
      POSITION copy = nullptr;
      const BOOL ok = m_pDoc->InsertEvent(track, block, &e, &copy, TRUE);
      CEventTransform::ClearEventRecord(e);
      if (!ok) break;
      copies.push_back(copy);
    }
  }
  // The chord sounds for half a second.
  for (POSITION copy : copies) PlayEvent(copy);
  StartAuditionTimer();
  return !copies.empty();
}

// ---------------------------------------------------------------- status

CString CNoteRollWnd::NoteName(int pitch) const {
  static const char* kNames[12] = {"C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B"};
  CString text;
  // Pitch 60 is octave 60 / 12 - 1 = 4, shown as "C4 [60]", or "C3 [60]" when middle C is set to
  // C3.
  text.Format("%s%d [%2d]", kNames[pitch % 12], pitch / 12 - (m_middleCIsC3 ? 2 : 1), pitch);
  return text;
}

void CNoteRollWnd::ShowPositionStatus(int time, int pitch) {
  auto* doc = dynamic_cast<CPlugDoc*>(m_pDoc);
  if (!doc) return;
  int measure = 0, beat = 0;
  UINT tick = 0;
  if (m_pDoc->TicksToPosition(time, &measure, &beat, &tick, MPTIME_TICKS, 0)) {
    CString text;
    text.Format("%d:%d:%d", measure, beat, tick);
    doc->SetStatusText(1, text);
  }
  doc->SetStatusText(2, NoteName(std::clamp(pitch, 0, 127)));
}

void CNoteRollWnd::OnMouseMove(UINT flags, CPoint point) {
  // The status shows the snapped time, which is where a click would put a note, and not the exact
  // time below the pointer.
  ShowPositionStatus(SnapToGrid(XToTime(point.x + m_originX)), PitchFromY(point.y + m_originY));
  if (m_currentTool) m_currentTool->OnMouseMove(flags, point.x, point.y);
  Default();
}

// ---------------------------------------------------------------- hits and selection

CRollHit* CNoteRollWnd::HitTest(UINT flags, int x, int y) {
  // Finds the current block's note at a window point and returns a new hit that the caller must
  // delete, or null. With kHitPress it also acts: it selects the note if needed and sounds it.
  // Without that flag it changes nothing, so cursor updates can call it freely.
  const PianoBlockList* list = CurrentList();
  if (!list) return nullptr;
  const int t = XToTime(x + m_originX);
  const int p = PitchFromY(y + m_originY);
  const bool press = (flags & kHitPress) != 0;
  const int left = XToTime(m_originX);
  CRect client;
  GetClientRect(&client);
  const int right = XToTime(m_originX + client.Width());
  auto zone = [&](const PianoNote& n) -> DWORD {
    // The thirds divide the visible part of the note, so both grips stay reachable when it runs
    // out of the window. For a note from 0 to 1200 with the left edge at 600, the left third ends
    // at 800 and the right one begins after 1000.
    const int s = std::max(n.start, left);
    const int l = std::min(n.start + n.length, right) - s;
    if (t < s + l / 3) return CPianoHit::kLeftThird;
    if (t > s + 2 * l / 3) return CPianoHit::kRightThird;
    return CPianoHit::kMiddle;
  };
  auto make = [&](const PianoNote& n, DWORD extra) { return NewHit(*list, n, zone(n) | extra, x, y); };
  CDocAccess read(m_pDoc);
  if (!read.IsOpen()) return nullptr;
  // A selected note under the pointer keeps the selection as it is.
  const PianoNote* chosen = nullptr;
  for (const PianoNote& n : list->notes) {
    if (n.start > t) break;
    // The end is exclusive, so where two notes touch, the later one is hit. Going on after a match
    // leaves the last selected note in drawing order.
    if (t < n.start + n.length && n.pitch == p && m_pDoc->IsEventSelected(list->track, list->block, n.event)) chosen = &n;
  }
  auto pressed = [&](CPianoHit* hit) { return SoundPressed(hit, read); };
  if (chosen) {
    // A Ctrl press on a selected note is only marked here; Press decides after the drag what it
    // meant.
    CPianoHit* hit = make(*chosen, press && (flags & MK_CONTROL) ? DWORD{CPianoHit::kCtrlOnSelected} : DWORD{0});
    return press ? pressed(hit) : hit;
  }
  // From the back, as later notes are drawn over earlier ones and the topmost should be hit.
  for (auto it = list->notes.rbegin(); it != list->notes.rend(); ++it) {
    const PianoNote& n = *it;
    if (n.start > t || t >= n.start + n.length || n.pitch != p) continue;
    if (!press) return make(n, 0);
    // If the song cannot be edited now, the press counts as having hit nothing.
    if (!SelectPressed(*list, n, flags, read)) return nullptr;
    return pressed(make(n, CPianoHit::kSelectedByPress));
  }
  return nullptr;
}

CPianoHit* CNoteRollWnd::NewHit(const PianoBlockList& list, const PianoNote& n, DWORD flags, int x, int y) {
  auto* hit = new CPianoHit;
  hit->id = {list.track, list.block, n.event};
  hit->flags = flags | CRollHit::kDraggable;
  // The note's values are copied, so the hit stays usable when the mirror changes during a drag.
  hit->pitch = n.pitch;
  hit->start = n.start;
  hit->length = n.length;
  hit->x = x;
  hit->y = y;
  return hit;
}

CPianoHit* CNoteRollWnd::SoundPressed(CPianoHit* hit, CDocAccess& read) {
  // The caller's read is closed first, because PlayEvent opens its own.
  read.End();
  StopAudition();
  PlayEvent(hit->id.event);
  return hit;
}

BOOL CNoteRollWnd::SelectPressed(const PianoBlockList& list, const PianoNote& n, UINT flags, CDocAccess& read) {
  // An edit cannot be opened while this pane still holds its read. HitTest must not ask the song
  // anything after this call.
  read.End();
  CDocEdit edit(m_pDoc, "");
  if (!edit.IsOpen()) return FALSE;
  // With Ctrl the note joins the selection; otherwise it replaces it.
  if (!(flags & MK_CONTROL)) m_pDoc->ClearEventSelection();
  POSITION handle = n.event;
  m_pDoc->MarkEvent(list.track, list.block, &handle);
  return TRUE;
}

BOOL CNoteRollWnd::ClickHit(CRollHit*) { return TRUE; }

void CNoteRollWnd::OnRangeSelected() {
  const PianoBlockList* list = CurrentList();
  if (!list) return;
  const CRect band = GetRangeRect();
  // A note is taken if any part of it lies in the band. For a band from 480 to 960, a note from
  // 400 to 500 counts, while one ending at 480 or starting at 960 does not.
  const int b = SnapToGrid(XToTime(band.left + m_originX)), c = SnapToGrid(XToTime(band.right + m_originX));
  // Rows run downward, so the band's top gives the highest pitch.
  const int high = PitchFromY(band.top + m_originY), low = PitchFromY(band.bottom + m_originY);
  const FollowPause pause(this);
  CDocEdit edit(m_pDoc, "");
  if (!edit.IsOpen()) return;
  m_pDoc->ClearEventSelection();
  for (const PianoNote& n : list->notes) {
    if (n.start >= c) break;
    if (n.start + n.length > b && n.pitch >= low && n.pitch <= high) {
      POSITION handle = n.event;
      m_pDoc->MarkEvent(list->track, list->block, &handle);
    }
  }
}

void CNoteRollWnd::OnTimeRangeSelected() {
  // m_range is in content pixels, so no scroll offset is added, unlike the window rectangle used
  // by OnRangeSelected.
  const int from = SnapToGrid(XToTime(m_range.left)), to = SnapToGrid(XToTime(m_range.right));
  SelectTimeBand(from, to, [from](int start, const tagMPEVENT& e) {
    return start + (e.kind == MPEVENT_NOTE ? static_cast<int>(e.duration) : TaggedLength(e)) > from;
  });
}

// Selects by time across all pitches. It walks the song and not the mirror, because events that
// are not notes are selected too. Those count when they start inside the band; for notes the given
// test decides, which lets a note that began earlier be included.
void CNoteRollWnd::SelectTimeBand(int from, int to, const std::function<bool(int, const tagMPEVENT&)>& takesNote) {
  const PianoBlockList* list = CurrentList();
  if (!list) return;
  CDocEdit edit(m_pDoc, "");
  if (!edit.IsOpen()) return;
  m_pDoc->ClearEventSelection();
  POSITION event = nullptr, next = nullptr;
  tagMPEVENT e{};
  for (BOOL ok = m_pDoc->GetFirstEventEx(list->track, list->block, &event, &e, &next, MPFILTER_ALLKINDS); ok && event;
       ok = next ? m_pDoc->GetNextEventEx(list->track, list->block, &event, &e, &next, MPFILTER_ALLKINDS) : FALSE) {
    const int start = list->start + static_cast<int>(e.time);
    if (start >= to) break;
    // Decided before the record is cleared, as the test may read its data.
    const bool take = AcceptsEvent(e) ? takesNote(start, e) : start >= from;
    CEventTransform::ClearEventRecord(e);
    if (take) {
      POSITION handle = event;
      m_pDoc->MarkEvent(list->track, list->block, &handle);
    }
  }
  // Needed when the loop breaks at the band's end with a record still filled.
  CEventTransform::ClearEventRecord(e);
}

void CNoteRollWnd::SelectPitchRange(int a, int b) {
  const PianoBlockList* list = CurrentList();
  if (!list) return;
  // The two pitches may come in either order, as when the user drags up or down.
  const int low = std::min(a, b), high = std::max(a, b);
  CWaitCursor wait;
  CDocEdit edit(m_pDoc, "");
  if (!edit.IsOpen()) return;
  m_pDoc->ClearEventSelection();
  for (const PianoNote& n : list->notes)
    if (n.pitch >= low && n.pitch <= high) {
      POSITION handle = n.event;
      m_pDoc->MarkEvent(list->track, list->block, &handle);
    }
}

bool CNoteRollWnd::IsPointOnNote(const PianoNote& note, int x, int y) {
  const int t = XToTime(x + m_originX);
  // The end counts as on the note here, so a click on a note's last edge still finds its block.
  return note.start <= t && t <= note.start + note.length && note.pitch == PitchFromY(y + m_originY);
}

int CNoteRollWnd::SelectBlockAt(int x, int y) {
  const PianoBlockList* current = CurrentList();
  // Searched from the last list down, since later blocks are drawn over earlier ones. The current
  // block is passed over: its own notes do not lead to a change of block. The result is the list's
  // index, or -1.
  for (size_t i = m_lists.size(); i-- > 0;) {
    const PianoBlockList& list = m_lists[i];
    if (&list == current) continue;
    for (const PianoNote& n : list.notes)
      if (IsPointOnNote(n, x, y)) {
        if (auto* frame = dynamic_cast<CPlugPropPage*>(GetParentFrame())) frame->SelectBlockItem(list.track, list.block);
        return static_cast<int>(i);
      }
  }
  return -1;
}

void CNoteRollWnd::OnLButtonDblClk(UINT flags, CPoint point) {
  if (IsCurrentTool(0)) {
    std::unique_ptr<CRollHit> hit(HitTest(0, point.x, point.y));
    if (hit) {
      StopAudition();
      {
        // The scope closes the edit before the host is asked to open its window.
        CDocEdit edit(m_pDoc, "");
        if (edit.IsOpen()) {
          m_pDoc->ClearSelection();
          POSITION block = hit->id.block, event = hit->id.event;
          // The block is marked along with the event, after everything else was deselected, so the
          // window opens on this one note.
          m_pDoc->MarkBlock(hit->id.track, &block);
          m_pDoc->MarkEvent(hit->id.track, hit->id.block, &event);
        }
      }
      // The host opens the event list on the selection.
      struct {
        WCHAR* clsid;
        DWORD operation;
        HWND window;
        RECT* rect;
      } request{};
      const std::u16string text = CString(kListClsidText).ToWide();
      // One more character than the text has, for the terminating zero, which the copy includes.
      request.clsid = static_cast<WCHAR*>(CoTaskMemAlloc((text.size() + 1) * sizeof(WCHAR)));
      if (request.clsid) {
        std::copy(text.c_str(), text.c_str() + text.size() + 1, request.clsid);
        request.operation = 1;
        m_pDoc->SetSongData(MPDATA_WINDOW, 0, sizeof(request), &request);
        // The string stays this method's to free once the call has returned.
        CoTaskMemFree(request.clsid);
      }
    } else {
      SelectBlockAt(point.x, point.y);
    }
  }
  Default();
}

// ---------------------------------------------------------------- editing

void CNoteRollWnd::Tell(UINT stringId) {
  CString text, caption;
  text.LoadString(stringId);
  caption.LoadString(m_caption);
  ::MessageBox(GetSafeHwnd(), text, caption, MB_OK | MB_ICONEXCLAMATION);
}

BOOL CNoteRollWnd::IsBlockEditable(BOOL tell) {
  // Shared check of the editing commands: a block must be current and must not be a link, whose
  // events belong to its source. With tell set, the user hears the reason; otherwise the refusal
  // is silent.
  if (!m_track || !m_block) {
    if (tell) Tell(IDS_SELECT_BLOCK);
    return FALSE;
  }
  const PianoBlockList* list = CurrentList();
  if (list && list->link) {
    if (tell) Tell(IDS_LINK_BLOCK);
    return FALSE;
  }
  return TRUE;
}

void CNoteRollWnd::DeleteSelection() {
  if (IsBlockEditable(TRUE)) CEditorPane::DeleteSelection();
}

void CNoteRollWnd::Repeat() {
  if (!m_pDoc || !IsBlockEditable(TRUE)) return;
  CString title;
  title.LoadString(ID_REPEAT);
  CEventRepeatDlg dialog(m_pDoc, title, this);
  // A range with no width gives no span to repeat, so the dialog then keeps its own start and end.
  if (m_range.left != -1 && m_range.left != m_range.right) {
    dialog.m_givenStart = SnapToGrid(XToTime(m_range.left));
    dialog.m_givenEnd = SnapToGrid(XToTime(m_range.right));
  }
  dialog.DoModal();
}

BOOL CNoteRollWnd::InsertNote(const tagMPEVENT& note, LPCSTR undoName) {
  const PianoBlockList* list = CurrentList();
  if (!list) return FALSE;
  // The note's time is song time here, so it can be compared with the block's start directly.
  if (note.time < list->start) {
    Tell(IDS_BEFORE_BLOCK);
    return FALSE;
  }
  BOOL inserted = FALSE;
  {
    // Closed by the scope before the note is played, as PlayNote reads the song.
    CDocEdit edit(m_pDoc, undoName);
    if (!edit.IsOpen()) return FALSE;
    // Song times in, block times in the song.
    inserted = m_pDoc->InsertEvent(m_track, m_block, &note, nullptr, TRUE);
  }
  if (inserted) {
    StopAuditionTimer();
    PlayNote(note.bytes[0], note.bytes[1], note.bytes[2]);
    StartAuditionTimer();
  }
  return inserted;
}

int CNoteRollWnd::NoteChannel() {
  DWORD channel = static_cast<DWORD>(-1);
  if (m_pDoc && m_track) {
    CDocAccess read(m_pDoc);
    _MPTRACKINFO t{};
    // If the track cannot be read, the channel stays -1 and PlayChannel turns to the channel box.
    if (read.IsOpen() && m_pDoc->GetTrack(m_track, &t, 0)) {
      if (t.name) CoTaskMemFree(t.name);
      channel = t.channel;
    }
  }
  return PlayChannel(channel);
}

tagMPEVENT CNoteRollWnd::PaletteNote(int time, int pitch) {
  tagMPEVENT e{};
  e.kind = MPEVENT_NOTE;
  e.format = MPTIME_TICKS;
  e.channel = static_cast<DWORD>(NoteChannel());
  // Song time, so the record must be inserted with the last argument TRUE.
  e.time = time;
  e.duration = static_cast<DWORD>(PaletteNoteTicks(m_palette, m_ticksPerQuarter, true));
  e.bytes[0] = static_cast<BYTE>(std::clamp(pitch, 0, 127));
  e.bytes[1] = static_cast<BYTE>(std::clamp<int>(m_palette.velocity, 1, 127));
  e.bytes[2] = 64;
  return e;
}

BOOL CNoteRollWnd::InsertNoteAt(int x, int y) {
  if (!IsBlockEditable(TRUE)) return FALSE;
  const tagMPEVENT e = PaletteNote(SnapToGrid(XToTime(x + m_originX)), PitchFromY(y + m_originY));
  CString name;
  name.LoadString(IDS_INSERT_EVENT);
  return InsertNote(e, name);
}

void CNoteRollWnd::ClickEmpty(int x, int y) { PencilDrag(x, y); }

int CNoteRollWnd::PencilLength() {
  const int moved = (m_pencilX - m_pencilFrom) * std::max<int>(1, m_zoom);
  // A click without movement keeps the palette's length exactly, even off the grid. Otherwise the
  // end is moved and snapped: start 960, length 480 and 10 pixels at 12 ticks each put the end at
  // 1560 before snapping. A drag left past the start leaves a length of 1.
  if (!moved) return m_pencil.length;
  return std::max(SnapToGrid(std::max(m_pencil.start + m_pencil.length + moved, 0)) - m_pencil.start, 1);
}

// Draws a note by dragging its end. The note sounds while the button is held, lives in m_pencil
// until the release, and is written only then; a cancelled drag writes nothing.
BOOL CNoteRollWnd::PencilDrag(int x, int y) {
  if (!IsBlockEditable(TRUE)) return FALSE;
  StopAuditionTimer();
  tagMPEVENT e = PaletteNote(SnapToGrid(XToTime(x + m_originX)), PitchFromY(y + m_originY));
  const PianoBlockList* list = CurrentList();
  if (!list) return FALSE;
  if (e.time < list->start) {
    Tell(IDS_BEFORE_BLOCK);
    return FALSE;
  }
  PlayNote(e.bytes[0], e.bytes[1], 64);
  // A positive length switches on the preview in Draw.
  m_pencil = {static_cast<int>(e.time), nullptr, static_cast<int>(e.duration), e.bytes[0], false};
  m_pencilFrom = m_pencilX = x;
  CRect client;
  GetClientRect(&client);
  // Without a capture the lambda converts to the plain function the tracker takes; the pane comes
  // in as an argument.
  auto follow = [](CRollWnd* pane, int px, int) {
    auto* self = static_cast<CNoteRollWnd*>(pane);
    self->m_pencilX = px;
    self->Invalidate(FALSE);
    return 0;
  };
  CToolTracker tracker(this, client, CPaneTracker::kLeft | CPaneTracker::kRight, nullptr, follow);
  const BOOL released = tracker.Track(x, y, nullptr);
  StopAuditionTimer();
  // Must be read before the next line resets m_pencil, on which PencilLength depends.
  e.duration = static_cast<DWORD>(PencilLength());
  m_pencil.length = 0;
  Invalidate(FALSE);
  if (!released) return FALSE;
  // The new note is the selection; its sound ended with the release.
  e.flags |= 4;
  CString name;
  name.LoadString(IDS_INSERT_EVENT);
  CDocEdit edit(m_pDoc, name);
  return edit.IsOpen() && m_pDoc->InsertEvent(m_track, m_block, &e, nullptr, TRUE);
}

// Changes the length of each selected note by the same number of ticks, so notes of different
// lengths stay different. The first failure ends the loop with FALSE.
BOOL CNoteRollWnd::ResizeSelection(int delta) {
  if (!IsBlockEditable(TRUE)) return FALSE;
  CString name;
  name.LoadString(IDS_CHANGE_EVENT);
  CDocEdit edit(m_pDoc, name);
  if (!edit.IsOpen()) return FALSE;
  CPtrList selected;
  if (!m_pDoc->CollectSelEvents(m_track, m_block, &selected)) return FALSE;
  for (POSITION p = selected.GetHeadPosition(); p;) {
    POSITION event = static_cast<POSITION>(selected.GetNext(p));
    tagMPEVENT e{};
    if (!m_pDoc->GetEventEx(m_track, m_block, event, &e, MPFILTER_ALLKINDS)) return FALSE;
    bool change = false;
    if (e.kind == MPEVENT_NOTE) {
      // Added in 64 bits because the duration is unsigned: 100 with a delta of -240 gives -140 and
      // is raised to 1, where 32-bit arithmetic would wrap to a huge length.
      e.duration = static_cast<DWORD>(std::max<int64_t>(static_cast<int64_t>(e.duration) + delta, 1));
      change = true;
    } else if (AcceptsEvent(e)) {
      const DWORD l = static_cast<DWORD>(std::max<int64_t>(static_cast<int64_t>(TaggedLength(e)) + delta, 1));
      for (int i = 0; i < 4; ++i) e.data[4 + i] = static_cast<BYTE>(l >> (8 * i));
      change = true;
    }
    // Selected events that are not notes pass through unchanged and count as success.
    const BOOL ok = !change || m_pDoc->SetEvent(m_track, m_block, &event, &e, 0xFFFF, FALSE);
    CEventTransform::ClearEventRecord(e);
    if (!ok) return FALSE;
  }
  return TRUE;
}

// Runs the drag that changes note lengths. TRUE means that the press was dealt with here, even if
// the pointer did not move or the drag was cancelled; FALSE means that the hit was not on a right
// third.
BOOL CNoteRollWnd::ResizeDrag(CPianoHit* hit) {
  if (!hit || !(hit->flags & CPianoHit::kRightThird)) return FALSE;
  // Outlines of the selected notes, their right ends following the pointer.
  m_feedback.RemoveAll();
  m_feedbackGrow = 0;
  if (const PianoBlockList* list = CurrentList()) {
    CDocAccess read(m_pDoc);
    if (read.IsOpen())
      for (const PianoNote& n : list->notes)
        if (m_pDoc->IsEventSelected(list->track, list->block, n.event)) {
          CRect r = GetItemRect(n);
          // Stored in content coordinates, so the outlines keep their place when the pane scrolls
          // during the drag.
          r.OffsetRect(m_originX, m_originY);
          m_feedback.AddTail(r);
        }
  }
  // ResizeFeedback and ResizedEnd take the grabbed note from here; clearing the flags afterwards
  // turns the feedback off.
  m_resizing = *hit;
  CRect client;
  GetClientRect(&client);
  const CPoint origin = GetScrollOrigin();
  CPaneTracker tracker(this, client, CPaneTracker::kLeft | CPaneTracker::kRight,
                       [](CRollWnd* pane, BYTE edges) {
                         static_cast<CNoteRollWnd*>(pane)->OnAutoScroll(edges);
                         return static_cast<int>(edges);
                       },
                       [](CRollWnd* pane, int dx, int) {
                         static_cast<CNoteRollWnd*>(pane)->ResizeFeedback(dx);
                         return 0;
                       });
  POINT end{};
  const BOOL ended = tracker.Track(hit->x, hit->y, &end);
  // Drawing the outlines again where they were last drawn removes them from the screen.
  if (tracker.m_feedbackShown) ResizeFeedback(tracker.m_lastX);
  m_feedback.RemoveAll();
  m_feedbackGrow = 0;
  m_resizing.flags = 0;
  if (!ended) return TRUE;
  // Scrolling during the drag counts as movement: 10 pixels of pointer travel plus 40 scrolled
  // make 50.
  const int dx = end.x - hit->x + (m_originX - origin.x);
  if (dx == 0) return TRUE;
  // The grabbed note's end is snapped, and the change it needs is applied to the whole selection.
  ResizeSelection(ResizedEnd(dx) - (hit->start + hit->length));
  return TRUE;
}

int CNoteRollWnd::ResizedEnd(int dx) {
  // XToTime counts from the display's start, so m_startTime is taken off again to leave a
  // distance. At 12 ticks per pixel, 10 pixels move an end from 960 to 1080 before snapping.
  return SnapToGrid(std::max(XToTime(dx) + m_resizing.start + m_resizing.length - m_startTime, 0));
}

void CNoteRollWnd::ResizeFeedback(int dx) {
  if (!(m_resizing.flags & CPianoHit::kRightThird) || m_feedback.IsEmpty()) return;
  const int f = ResizedEnd(dx);
  // Drawn twice at one offset, the outlines go: the tracker erases before it draws anew.
  m_feedbackGrow = dx == 0 ? 0 : TimeToX(f) - TimeToX(m_resizing.start + m_resizing.length);
  if (GetSafeHwnd()) {
    CClientDC dc(this);
    DrawFeedback(&dc);
  }
  ShowPositionStatus(f, m_resizing.pitch);
}

// Cuts each selected ordinary note that spans the clicked time. With the block at 0, a note from
// 480 to 960 cut at 720 becomes 480 to 720 and 720 to 960.
void CNoteRollWnd::Divide(int x, int) {
  if (!IsBlockEditable(TRUE)) return;
  const PianoBlockList* list = CurrentList();
  if (!list) return;
  const int t = SnapToGrid(XToTime(x + m_originX));
  CString name;
  name.LoadString(IDS_DIVIDE_EVENT);
  CDocEdit edit(m_pDoc, name);
  if (!edit.IsOpen()) return;
  CPtrList selected;
  if (!m_pDoc->CollectSelEvents(m_track, m_block, &selected)) return;
  for (POSITION p = selected.GetHeadPosition(); p;) {
    POSITION event = static_cast<POSITION>(selected.GetNext(p));
    tagMPEVENT e{};
    if (!m_pDoc->GetEventEx(m_track, m_block, event, &e, MPFILTER_ALLKINDS)) return;
    const int start = list->start + static_cast<int>(e.time);
    // A cut exactly at the start or end would leave a piece of no length, so it is passed over, as
    // are tagged notes.
    if (e.kind != MPEVENT_NOTE || t <= start || t >= start + static_cast<int>(e.duration)) {
      CEventTransform::ClearEventRecord(e);
      continue;
    }
    tagMPEVENT second = e;
    // In block time, matching the FALSE given to InsertEvent below.
    second.time = t - list->start;
    second.duration = static_cast<DWORD>(start + static_cast<int>(e.duration) - t);
    // Shortened only after the second piece was computed from the full length.
    e.duration = static_cast<DWORD>(t - start);
    const BOOL ok = m_pDoc->SetEvent(m_track, m_block, &event, &e, 0xFFFF, FALSE) &&
                    m_pDoc->InsertEvent(m_track, m_block, &second, nullptr, FALSE);
    if (!ok) return;
  }
}

// Joins the selected notes pitch by pitch and returns how many pitches were joined. The notes are
// copied into byPitch first, because deleting events notifies this pane and takes notes out of the
// mirror while the edit runs.
int CNoteRollWnd::Glue() {
  if (!IsBlockEditable(TRUE)) return 0;
  const PianoBlockList* list = CurrentList();
  if (!list) return 0;
  CString name;
  name.LoadString(IDS_CONNECT_EVENT);
  CDocEdit edit(m_pDoc, name);
  if (!edit.IsOpen()) return 0;
  // The selected notes of each pitch become one note from the first start to the latest end
  // (a note lying inside another does not shorten the result).
  std::map<int, std::vector<PianoNote>> byPitch;
  for (const PianoNote& n : list->notes)
    if (!n.tagged && m_pDoc->IsEventSelected(list->track, list->block, n.event)) byPitch[n.pitch].push_back(n);
  int joined = 0;
  for (auto& [pitch, notes] : byPitch) {
    // A single note has nothing to be joined with.
    if (notes.size() < 2) continue;
    int end = 0;
    for (const PianoNote& n : notes) end = std::max(end, n.start + n.length);
    POSITION first = notes.front().event;
    tagMPEVENT e{};
    if (!m_pDoc->GetEventEx(m_track, m_block, first, &e, MPFILTER_ALLKINDS)) return joined;
    // The list is sorted by start, so the front note has the earliest one. Notes from 0 to 480 and
    // 240 to 300 give one of 480.
    e.duration = static_cast<DWORD>(end - notes.front().start);
    if (!m_pDoc->SetEvent(m_track, m_block, &first, &e, 0xFFFF, FALSE)) return joined;
    // The others are deleted only after the first note was lengthened successfully.
    for (size_t i = 1; i < notes.size(); ++i)
      if (!m_pDoc->DeleteEvent(m_track, m_block, notes[i].event)) return joined;
    ++joined;
  }
  return joined;
}

void CNoteRollWnd::BrushPhase(int phase) {
  if (phase == 1) {
    m_brush.clear();
    // The stroke's notes become the selection alone.
    CDocEdit edit(m_pDoc, "");
    if (edit.IsOpen()) m_pDoc->ClearEventSelection();
    return;
  }
  std::map<int, int> stroke;
  // Swapping empties m_brush at once, so the next repaint no longer draws the preview.
  stroke.swap(m_brush);
  if (stroke.empty() || !IsBlockEditable(TRUE)) {
    Invalidate(FALSE);
    return;
  }
  const PianoBlockList* list = CurrentList();
  const int blockStart = list ? list->start : 0;
  CString name;
  name.LoadString(IDS_INSERT_EVENT);
  bool before = false;
  // One record serves for the whole stroke; only time and pitch change from note to note.
  tagMPEVENT e = PaletteNote(0, 0);
  e.flags |= 4;
  {
    CDocEdit edit(m_pDoc, name);
    if (edit.IsOpen())
      for (const auto& [time, pitch] : stroke) {
        // Points left of the block's start are left out, and said once.
        if (time < blockStart) {
          before = true;
          continue;
        }
        e.time = time;
        e.bytes[0] = static_cast<BYTE>(pitch);
        // A failed insertion ends the stroke, with the notes before it already in.
        if (!m_pDoc->InsertEvent(m_track, m_block, &e, nullptr, TRUE)) break;
      }
  }
  if (before) Tell(IDS_BEFORE_BLOCK);
  Invalidate(FALSE);
}

void CNoteRollWnd::BrushPaint(int x, int y) {
  const int t = SnapToGrid(XToTime(x + m_originX));
  // The map's key is the snapped time, so passing over the same grid step again neither adds a
  // note nor sounds it twice.
  if (m_brush.count(t)) return;
  // One stroke paints one pitch, its first note's; each new note sounds until the next.
  const int pitch = m_brush.empty() ? PitchFromY(y + m_originY) : m_brush.begin()->second;
  m_brush[t] = pitch;
  StopAuditionTimer();
  const tagMPEVENT e = PaletteNote(t, pitch);
  PlayNote(e.bytes[0], e.bytes[1], 64);
  StartAuditionTimer();
  Invalidate(FALSE);
}

// ---------------------------------------------------------------- drag and drop

COleDataSource* CNoteRollWnd::CreateDragSource(CRollHit* hit) {
  if (!m_block) return nullptr;
  // Remembered for a drop back into this pane: OnDrop subtracts these from the drop point to get
  // the distance moved.
  if (auto* piano = dynamic_cast<CPianoHit*>(hit)) {
    m_dragStart = piano->start;
    m_dragPitch = piano->pitch;
    m_dragOffset = XToTime(piano->x + m_originX) - piano->start;
  }
  CDocAccess read(m_pDoc);
  if (!read.IsOpen()) return nullptr;
  IStorage* root = CreateMemoryStorage();
  if (!root) return nullptr;
  CEventTransform out(m_pDoc);
  out.m_track = m_track;
  out.m_block = m_block;
  if (auto* piano = dynamic_cast<CPianoHit*>(hit)) {
    // Times relative to the grabbed note, the pointer's offset into it and its pitch: a drop
    // puts that note under the pointer and the others around it.
    const PianoBlockList* list = CurrentList();
    // Written in block time, like the events themselves.
    out.m_baseTime = piano->start - (list ? list->start : 0);
    out.m_grabOffset = m_dragOffset;
    out.m_editorValue = piano->pitch;
  }
  if (!out.WriteToStorage(root, 1)) {
    // Without a data source to hand it to, the storage is released here.
    root->Release();
    return nullptr;
  }
  m_dragFromHere = hit != nullptr;
  return m_format.CreateDataSource(root);
}

BOOL CNoteRollWnd::CanAcceptData(COleDataObject* data) { return m_block && data->IsDataAvailable(m_format.m_format); }

DROPEFFECT CNoteRollWnd::OnDragEnter(COleDataObject* data, DWORD keyState, int x, int y) {
  // Kept in content coordinates, so that scrolling also counts as leaving the entry point.
  m_dragEntry.SetPoint(x + m_originX, y + m_originY);
  return OnDragOver(data, keyState, x, y);
}

void CNoteRollWnd::OnAutoScroll(BYTE edges) {
  if (auto* view = dynamic_cast<CScrlPlugView*>(GetParent())) view->ScrollByFlags(edges);
}

DROPEFFECT CNoteRollWnd::OnDragOver(COleDataObject* data, DWORD keyState, int x, int y) {
  if (!CanAcceptData(data)) return DROPEFFECT_NONE;
  // A drag that begins near an edge does not scroll before the pointer moves.
  if (m_dragEntry != CPoint(x + m_originX, y + m_originY)) {
    // No real point matches -1, -1, so once the pointer has moved, going back to the entry point
    // does not stop the scrolling.
    m_dragEntry.SetPoint(-1, -1);
    DragAutoScroll(data, x, y);
  }
  // Without Ctrl, a drag that started in this pane moves; anything else copies.
  const DROPEFFECT effect = m_dragSource && !(keyState & MK_CONTROL) ? DROPEFFECT_MOVE : DROPEFFECT_COPY;
  // The previous outlines are taken off before new ones are made, as they are drawn by inverting.
  EraseFeedback();
  IStorage* storage = m_format.GetStorage(data);
  CEventTransform in(m_pDoc);
  if (!storage || !in.LoadFromStorage(storage, 0)) return effect;
  const DropPlace place = PlaceOf(in, x, y, (keyState & MK_CONTROL) != 0);
  // With the pitch held, the grabbed note's own pitch sounds, whatever row the pointer is in.
  const int sound = place.keepPitches ? place.reference : place.target;
  ShowPositionStatus(place.time, sound);
  if (!GetSafeHwnd()) return effect;
  // The note sounding (the pressed one, or what the drag sounded last) follows the target row;
  // with nothing sounding the data's first event sounds there when it is a note.
  if (!m_audition.empty()) {
    // A copy, because StopAudition empties the list it comes from. Comparing pitches first keeps
    // each mouse move within a row from striking the note again.
    const tagMPEVENT playing = m_audition.back();
    if ((playing.bytes[0] & 0x7F) != sound) {
      StopAudition();
      PlayNote(sound, playing.bytes[1], playing.bytes[2], static_cast<int>(playing.channel & 15));
    }
  } else if (!in.m_events.IsEmpty()) {
    const tagMPEVENT& first = *in.m_events.GetHead();
    if (first.kind == MPEVENT_NOTE) PlayNote(sound, first.bytes[1], first.bytes[2], static_cast<int>(first.channel & 15));
    else if (AcceptsEvent(first)) PlayNote(sound, first.data[2], 64, static_cast<int>(first.channel & 15));
  }
  CClientDC dc(this);
  for (POSITION pos = in.m_events.GetHeadPosition(); pos;) {
    tagMPEVENT e{};
    in.PopEvent(pos, &e);
    if (!AcceptsEvent(e)) continue;
    // Notes that would start before the song's start have no outline.
    const int64_t at = static_cast<int64_t>(place.time) + e.time;
    if (at < 0) continue;
    Land(place, e);
    const bool note = e.kind == MPEVENT_NOTE;
    CRect r = GetItemRect({static_cast<int>(at), nullptr, note ? static_cast<int>(e.duration) : TaggedLength(e), PitchOf(e), !note,
                           note ? e.bytes[1] : e.data[2]});
    dc.DrawFocusRect(&r);
    // Kept in content coordinates, which is how DrawFeedback and the erasing expect them.
    r.OffsetRect(m_originX, m_originY);
    m_feedback.AddTail(r);
  }
  return effect;
}

void CNoteRollWnd::OnDragLeave() {
  StopAudition();
  CEditorPane::OnDragLeave();
}

void CNoteRollWnd::DrawFeedback(CDC* pDC) {
  // The same call draws and erases, since a focus rectangle is drawn by XOR. m_feedbackGrow shifts
  // the right edges during a resize, and an outline stays at least one pixel wide.
  for (POSITION p = m_feedback.GetHeadPosition(); p;) {
    CRect r = m_feedback.GetNext(p);
    r.right = std::max<LONG>(r.left + 1, r.right + m_feedbackGrow);
    r.OffsetRect(-m_originX, -m_originY);
    pDC->DrawFocusRect(&r);
  }
}

int CNoteRollWnd::PitchOf(const tagMPEVENT& e) { return e.kind == MPEVENT_NOTE ? e.bytes[0] & 0x7F : e.data[1] & 0x7F; }

CNoteRollWnd::DropPlace CNoteRollWnd::PlaceOf(const CEventTransform& in, int x, int y, bool free) {
  DropPlace place;
  const PianoBlockList* list = CurrentList();
  // Works out where dragged data would land. OnDragOver and DropEvents both use it, so the
  // outlines and the written notes follow the same rules; free lifts the drag's lock to time or
  // pitch.
  place.blockStart = list ? list->start : 0;
  place.target = PitchFromY(y + m_originY);
  const bool held = m_dragSource && !free;
  // Otherwise the grabbed note keeps its place under the pointer: with the pointer at 1000 and a
  // grab 40 ticks into the note, 960 is snapped.
  if (held && m_dragLock == DragLock::PitchOnly) place.time = m_dragStart;
  else place.time = SnapToGrid(std::max(XToTime(x + m_originX) - in.m_grabOffset, 0));
  place.keepPitches = held && m_dragLock == DragLock::TimeOnly;
  // The pitch the data was grabbed by; data that names none (the clipboard's, another editor's)
  // is led by its first note, so that note lands in the row under the pointer.
  place.reference = in.m_editorValue;
  if (place.reference <= 0 || place.reference > 127) {
    place.reference = 0;
    for (POSITION pos = in.m_events.GetHeadPosition(); pos;) {
      const tagMPEVENT* e = in.m_events.GetNext(pos);
      if (AcceptsEvent(*e)) {
        place.reference = PitchOf(*e);
        break;
      }
    }
  }
  return place;
}

void CNoteRollWnd::Land(const DropPlace& place, tagMPEVENT& e) const {
  // From a time relative to the grabbed note to block time: a place of 960, a block start of 480
  // and an event at -120 give 360. Results before the block are raised to 0.
  e.time = std::max<int64_t>(static_cast<int64_t>(place.time) - place.blockStart + e.time, 0);
  // Events that are not notes have no pitch to shift, but their time has still been moved.
  if (place.keepPitches || !AcceptsEvent(e)) return;
  const auto pitch = static_cast<BYTE>(MovedPitch(PitchOf(e), place.reference, place.target));
  if (e.kind == MPEVENT_NOTE) e.bytes[0] = pitch;
  else e.data[1] = pitch;
}

BOOL CNoteRollWnd::DropEvents(COleDataObject* data, int x, int y, LPCSTR undoName) {
  if (!IsBlockEditable(TRUE)) return FALSE;
  IStorage* storage = m_format.GetStorage(data);
  if (!storage) return FALSE;
  CEventTransform in(m_pDoc);
  in.m_track = m_track;
  in.m_block = m_block;
  if (!in.LoadFromStorage(storage, 0) || in.m_events.IsEmpty()) return FALSE;
  // A drop is never held to the drag's lock, and lands no earlier than the block's start.
  DropPlace place = PlaceOf(in, x, y, true);
  // Raises only the common reference time; an event that lies before the grabbed note is held at
  // the block's start by Land.
  place.time = std::max(place.time, place.blockStart);
  CWaitCursor wait;
  CDocEdit edit(m_pDoc, undoName);
  if (!edit.IsOpen()) return FALSE;
  m_pDoc->ClearEventSelection();
  for (POSITION pos = in.m_events.GetHeadPosition(); pos;) {
    tagMPEVENT e{};
    in.PopEvent(pos, &e);
    // Puts the event in block time, hence the FALSE in the insertion below.
    Land(place, e);
    e.flags |= 0x4;  // selected
    // The record's data stays the transform's, which frees it.
    if (!m_pDoc->InsertEvent(m_track, m_block, &e, nullptr, FALSE)) return FALSE;
  }
  return TRUE;
}

BOOL CNoteRollWnd::OnDrop(COleDataObject* data, DROPEFFECT effect, int x, int y) {
  // Ends the drag's sound and outlines before anything is written or a message is shown.
  OnDragLeave();
  if (m_dragSource && effect == DROPEFFECT_MOVE) {
    if (!IsBlockEditable(TRUE)) return FALSE;
    const PianoBlockList* list = CurrentList();
    const int blockStart = list ? list->start : 0;
    const int pitch = PitchFromY(y + m_originY);
    const int time = SnapToGrid(std::max(XToTime(x + m_originX) - m_dragOffset, 0));
    // Moved inside the pane: the selected notes are written again in place.
    const int dt = m_dragLock == DragLock::PitchOnly ? 0 : std::max(time, blockStart) - m_dragStart;
    const int dp = m_dragLock == DragLock::TimeOnly ? 0 : pitch - m_dragPitch;
    CString name;
    name.LoadString(IDS_CHANGE_EVENT);
    CDocEdit edit(m_pDoc, name);
    if (!edit.IsOpen()) return FALSE;
    CPtrList selected;
    // Collected before the selection is cleared, which would leave nothing to find.
    if (!m_pDoc->CollectSelEvents(m_track, m_block, &selected)) return FALSE;
    // The moved events alone are the selection afterwards.
    m_pDoc->ClearEventSelection();
    for (POSITION p = selected.GetHeadPosition(); p;) {
      POSITION event = static_cast<POSITION>(selected.GetNext(p));
      tagMPEVENT e{};
      if (!m_pDoc->GetEventEx(m_track, m_block, event, &e, MPFILTER_ALLKINDS)) return FALSE;
      e.flags |= 0x4;  // selected
      // Block time on both sides, so only the distance is added. Each event is held at the block's
      // start by itself.
      e.time = std::max<int64_t>(e.time + dt, 0);
      if (e.kind == MPEVENT_NOTE) e.bytes[0] = static_cast<BYTE>(MovedPitch(e.bytes[0] & 0x7F, m_dragPitch, m_dragPitch + dp));
      else if (AcceptsEvent(e)) e.data[1] = static_cast<BYTE>(MovedPitch(e.data[1] & 0x7F, m_dragPitch, m_dragPitch + dp));
      const BOOL ok = m_pDoc->SetEvent(m_track, m_block, &event, &e, 0xFFFF, FALSE);
      // Cleared before the result is tested, so the record's data is freed on failure too.
      CEventTransform::ClearEventRecord(e);
      if (!ok) return FALSE;
    }
    return TRUE;
}
  CCmdNameString name;
  name.LoadString(IDS_COPY_STEP);
  // Copies, and data from other places, go in as new events.
  return DropEvents(data, x, y, name);
}

int CNoteRollWnd::PanePaste(COleDataObject* data) {
  if (!IsBlockEditable(TRUE)) return 0;
  IStorage* storage = m_format.GetStorage(data);
  if (!storage) return 0;
  CEventTransform in(m_pDoc);
  in.m_track = m_track;
  in.m_block = m_block;
  // At the step cursor, the data's first event as far from it as it lay from where it was taken;
  // what would land before the block's start goes in at its start.
  int offset = 0;
  in.ReadHeader(storage, &offset, nullptr);
  // With the caret at 1920 and an offset of 120, the first event lands at 2040.
  const int at = m_caretTime + offset;
  CDocEdit edit(m_pDoc, IDS_PASTE_STEP);
  if (!edit.IsOpen()) return 0;
  // The conductor track's part of the data goes to the conductor track at the same time.
  CCondTrackTransform(m_pDoc).PasteFromStorage(storage, at);
  // Cleared before the events go in, so what was selected earlier does not mix with the pasted
  // ones. Both pastes lie inside the one edit opened above.
  m_pDoc->ClearEventSelection();
  return in.PasteFromStorage(storage, at);
}
