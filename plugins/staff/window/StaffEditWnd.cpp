#include "plugins/staff/window/StaffEditWnd.h"
#include "plugins/staff/window/TrackNotes.h"

#include <algorithm>
#include <climits>
#include <memory>

#include "framework/doc/Lists.h"
#include "framework/doc/ViewHints.h"
#include "framework/ui/DetectDrag.h"
#include "framework/view/EditCmd.h"
#include "framework/view/EditTools.h"
#include "framework/view/EventTransform.h"
#include "framework/view/PaneTracker.h"
#include "interfaces/MPGuids.h"
#include "interfaces/ScoreData.h"
#include "platform/afx/ui/Caret.h"
#include "platform/com/Com.h"
#include "plugins/staff/plugin/StaffDoc.h"
#include "plugins/staff/plugin/StaffInput.h"
#include "plugins/staff/plugin/StaffPane.h"
#include "plugins/staff/plugin/StaffPropPage.h"
#include "plugins/staff/plugin/StaffView.h"
#include "framework/plugins/RepeatCopyDlg.h"
#include "plugins/staff/dialogs/NotePropPage.h"
#include "plugins/staff/dialogs/PercSettingDlg.h"
#include "plugins/staff/dialogs/StaffSettingDlg.h"
#include "plugins/staff/window/dialogs/SignatureDlgs.h"

using namespace zep::staff;

namespace {
// An action's answer when it did nothing: no step, no word.
constexpr UINT kNoEdit = static_cast<UINT>(-1);

CString InsertName() { return UndoNameOf(IDS_INSERT_EVENT, "Insert Event"); }
CString ChangeName() { return UndoNameOf(IDS_EVENT_CHANGE, "Event change"); }
}  // namespace

BEGIN_MESSAGE_MAP(CStaffEditWnd, CCaretRollWnd)
  ON_WM_CREATE()
  ON_WM_CONTEXTMENU()
  ON_WM_TIMER()
  ON_WM_LBUTTONDBLCLK()
  ON_WM_LBUTTONDOWN()
  ON_WM_RBUTTONDOWN()
  ON_WM_MOUSEMOVE()
  ON_WM_SETCURSOR()
  ON_MESSAGE(WM_STAFF_PENDING, &CStaffEditWnd::OnPending)
  ON_MESSAGE(WM_STAFF_WARN_UNSHOWN, &CStaffEditWnd::OnWarnUnshown)
  ON_MESSAGE(WM_STAFF_RAISEQUANTIZE, &CStaffEditWnd::OnRaiseQuantize)
END_MESSAGE_MAP()

namespace {
constexpr DWORD kEventLevel = 3;
constexpr UINT_PTR kPreviewTimer = 5;
constexpr BYTE kTablatureStaff = 3, kPercussionStaff = 2;
// The fret menu's commands: the first for fret 0.
constexpr UINT kFretCommand = 24400;
// The event list's document.
constexpr CLSID kEventListDocument = {0x3A38DFE0, 0x9499, 0x11D4, {0x91, 0x60, 0x00, 0xE0, 0x29, 0x4F, 0x87, 0x8E}};
}  // namespace

namespace {
// The glue: a press on a note adds it to the selection (it is never taken out), then the
// selected notes are connected; elsewhere the framework's band chooses them first.
class CStaffGlueTool : public CGlueTool {
 public:
  explicit CStaffGlueTool(CStaffEditWnd* pane)
      : CGlueTool(pane, 0, static_cast<JoinOp>(&CStaffEditWnd::ConnectSelectedNotes)) {}
  void OnLButtonDown(UINT flags, int x, int y) override {
    auto* pane = static_cast<CStaffEditWnd*>(m_pane);
    std::unique_ptr<CRollHit> hit(PressHit(flags, x, y));
    if (!hit) {
      CGlueTool::OnLButtonDown(flags, x, y);
      return;
    }
    pane->SelectAlso(hit->id);
    pane->ConnectSelectedNotes();
  }
};
// The pen: the palette's note commands and groupings act on the notes its band chooses, or on
// the selection after a press on a note that drags nothing; Ctrl on empty space does nothing.
// Everything else the palette enters is the pane's pen input. A press on a note drags the
// selection once the mouse moves on, as the arrow's does: a click that shakes leaves the notes
// where they are.
class CStaffPenTool : public CPenTool {
 public:
  explicit CStaffPenTool(CStaffEditWnd* pane) : CPenTool(pane, 0) {}
  void OnLButtonDown(UINT flags, int x, int y) override {
    auto* pane = static_cast<CStaffEditWnd*>(m_pane);
    const StaffNoteSetting tool = pane->PaletteNoteSetting(nullptr);
    const bool command = tool.kind == 3 || tool.kind == 4;
    if (command && pane->m_layout.m_curRow < 0) {
      pane->Tell(IDS_SELECT_TRACK);
      return;
    }
    std::unique_ptr<CRollHit> hit(PressHit(flags, x, y));
    if (hit) {
      SetCursorForHit(hit.get());
      if (DetectDrag(pane, nullptr) && StartDrag(hit.get())) return;
      if (hit->flags & CRollHit::kSelectable) pane->SelectEvent(&hit->id, flags);
      if (!command) return;
    } else if (!command) {
      pane->DeselectAll();
      pane->ClickEmpty(x, y);
      return;
    } else {
      if (flags & MK_CONTROL) return;
      pane->DeselectAll();
      TrackBand();
    }
    pane->PenCommand(tool, x, y);
  }
};
// The brush: the press point goes to the pane before the framework's brush runs its band.
class CStaffBrushTool : public CBrushTool {
 public:
  explicit CStaffBrushTool(CStaffEditWnd* pane)
      : CBrushTool(pane, 0, static_cast<PhaseOp>(&CStaffEditWnd::BrushPhase),
                   static_cast<PaintOp>(&CStaffEditWnd::BrushPaint)) {}
  void OnLButtonDown(UINT flags, int x, int y) override {
    static_cast<CStaffEditWnd*>(m_pane)->BrushPress(x, y);
    CBrushTool::OnLButtonDown(flags, x, y);
  }
};
}  // namespace

void RegisterStaffEditPane() {
  SetStaffPaneFactory([](CStaffDoc* doc) -> CCaretRollWnd* { return new CStaffEditWnd(doc); });
}

namespace {
CMPStaffPropPage* PageOf(CWnd* pane);
}  // namespace

CStaffEditWnd::CStaffEditWnd(CStaffDoc* doc) : CCaretRollWnd(doc), m_layout(doc) {
  m_layout.m_pickedChannel = [this] {
    CMPStaffPropPage* page = PageOf(this);
    return page && page->m_gridBar.m_channels.GetSafeHwnd() ? page->m_gridBar.m_channels.GetCurSel() : 0;
  };
  m_layout.m_snapTime = [this](int time) { return SnapToGrid(time); };
  m_layout.SetZoom(std::max(1, m_layout.m_tpq / 48));
  CEventRollWnd::SetZoom(static_cast<WORD>(m_layout.m_zoom));
}

CStaffEditWnd::~CStaffEditWnd() { StopPreviewNotes(); }

int CStaffEditWnd::OnCreate(LPCREATESTRUCT cs) {
  if (CCaretRollWnd::OnCreate(cs) == -1) return -1;
  // The page's tool buttons: arrow, pen, eraser, glue, brush; the scissors cut nothing here.
  m_tools = {new CArrowTool(this, IDC_ARROW), new CStaffPenTool(this), new CEraserTool(this, 0),
             new CScissorsTool(this, 0, nullptr),
             new CStaffGlueTool(this), new CStaffBrushTool(this)};
  SelectTool(0);
  return 0;
}

namespace {
CMPStaffPropPage* PageOf(CWnd* pane) {
  for (CWnd* w = pane->GetParent(); w; w = w->GetParent())
    if (auto* page = dynamic_cast<CMPStaffPropPage*>(w)) return page;
  return nullptr;
}
}  // namespace

// ---------------------------------------------------------------- rows

void CStaffEditWnd::BuildTrackList() {
  auto* doc = dynamic_cast<CStaffDoc*>(m_pDoc);
  if (!doc) return;
  CDocAccess read(doc);
  if (!read.IsOpen()) return;
  const std::vector<POSITION> rows = ShownStaffTracks(doc);
  m_layout.SetShownTracks(rows);
  m_layout.m_curRow = rows.empty() ? -1 : std::clamp(static_cast<int>(doc->m_nSavedTrackSel), 0, GetRowCount() - 1);
  m_needTables = m_needBuild = TRUE;
  ComputeTimeRange(FALSE);
}

void CStaffEditWnd::SetShownTracks(const std::vector<POSITION>& tracks) { ShowTracks(tracks); }

POSITION CStaffEditWnd::GetRowTrack(int row) {
  return row >= 0 && row < GetRowCount() ? m_layout.m_rows[static_cast<size_t>(row)].track : nullptr;
}

int CStaffEditWnd::DrawRowHeader(CDC* dc, int row, int top, int x, int right) {
  const CStaffSetting* setting = GetRowSetting(row);
  if (!setting) return -1;
  CPen pen(PS_SOLID, 1, RGB(0, 0, 0));
  CPen* old = dc->SelectObject(&pen);
  m_layout.DrawStaffLines(dc, top, *setting, right);
  dc->SelectObject(old);
  CDocAccess read(m_pDoc);
  if (!read.IsOpen()) return 0;
  return m_layout.DrawKeyAt(dc, x, top, std::max(0, XToTime(m_originX)), *setting);
}

std::vector<int> CStaffEditWnd::GetRowStaveOffsets(int row) {
  std::vector<int> offsets;
  if (const CStaffSetting* setting = GetRowSetting(row))
    for (const CStaffLayout::Stave& stave : m_layout.StaveTops(*setting, 0)) offsets.push_back(stave.top);
  if (offsets.empty()) offsets.push_back(0);
  return offsets;
}

CString CStaffEditWnd::GetRowName(int row) {
  CString name;
  const POSITION track = GetRowTrack(row);
  CDocAccess read(m_pDoc);
  _MPTRACKINFO info{};
  if (track && read.IsOpen() && m_pDoc->GetTrack(track, &info, 2 | MPFILTER_NAME)) {
    if (info.name) name = CString(info.name);
    if (name.IsEmpty()) name.Format("Track %d", static_cast<int>(info.index));
  }
  CoTaskMemFree(info.name);
  return name;
}

BOOL CStaffEditWnd::SetCurrentRow(int row, BOOL) {
  if (row < 0 || row >= GetRowCount() || row == m_layout.m_curRow) return FALSE;
  m_layout.m_curRow = row;
  m_layout.m_curStave = 0;
  // The page's display-quantize box is the current staff's.
  if (CMPStaffPropPage* page = Page()) page->SetDisplayQuantizeSel(GetDisplayQuantize());
  ResetCursorRow();
  InvalidatePane();
  return TRUE;
}

CStaffSetting* CStaffEditWnd::GetRowSetting(int row) {
  return row >= 0 && row < GetRowCount() ? m_layout.m_rows[static_cast<size_t>(row)].setting.get() : nullptr;
}

int CStaffEditWnd::GetRowExtent(int row) {
  const CStaffSetting* s = GetRowSetting(row);
  return s ? CStaffLayout::StaffHeight(*s) * m_layout.LineSpace() : 0;
}

std::vector<CEditorPane::ShownBlock> CStaffEditWnd::PaneShownBlocks() {
  CDocAccess read(m_pDoc);
  const POSITION track = GetRowTrack(m_layout.m_curRow);
  return track && read.IsOpen() ? TrackShownBlocks(m_pDoc, track) : std::vector<ShownBlock>{};
}

// ---------------------------------------------------------------- display

int CStaffEditWnd::GetDisplayQuantize() {
  const CStaffSetting* s = GetRowSetting(m_layout.m_curRow);
  return s ? s->m_quantize : 0;
}

void CStaffEditWnd::SetDisplayQuantize(int value) {
  CStaffSetting* s = GetRowSetting(m_layout.m_curRow);
  if (!s || value < 3 || value > 7 || s->m_quantize == value) return;
  s->m_quantize = static_cast<BYTE>(value);
  if (auto* doc = dynamic_cast<CStaffDoc*>(m_pDoc)) s->Store(doc);
  m_needBuild = TRUE;
  InvalidatePane();
}

void CStaffEditWnd::SetVerticalZoom(int level) {
  m_zoomY = std::clamp(level, 1, 4);
  m_layout.SetSizeIndex(m_zoomY - 1);
  m_needBuild = TRUE;
  InvalidatePane(TRUE);
}

void CStaffEditWnd::Relayout() {
  m_needBuild = TRUE;
  InvalidatePane(TRUE);
}

void CStaffEditWnd::SetZoom(WORD ticksPerPixel) {
  m_layout.m_scrollX = m_originX;
  const int target = ticksPerPixel < m_layout.m_zoom ? ZoomInTarget() : -1;
  m_layout.SetZoom(ticksPerPixel);
  CEventRollWnd::SetZoom(ticksPerPixel);
  m_needBuild = TRUE;
  InvalidatePane();
  // The wider beats may have pushed it out of the window: the view brings it back.
  if (target >= 0)
    if (auto* view = dynamic_cast<CPianoView*>(GetSafeHwnd() ? GetParent() : nullptr)) view->ScrollToTime(target);
}

int CStaffEditWnd::ZoomInTarget() {
  CRect client(0, 0, 0, 0);
  if (GetSafeHwnd()) GetClientRect(&client);
  CDocAccess read(m_pDoc);
  if (!read.IsOpen()) return -1;
  // Times are read through the conductor tables, which a change may have left to the next paint.
  if (m_needTables) {
    m_layout.RebuildTables();
    m_needTables = FALSE;
    m_needBuild = TRUE;
  }
  const int from = XToTime(m_originX), to = XToTime(m_originX + client.Width());
  int earliest = INT_MAX;
  for (const CStaffLayout::Row& row : m_layout.m_rows)
    for (const TrackNote& n : NotesOf(m_layout.m_doc, row.track))
      if (n.selected && n.time >= from && n.time <= to) earliest = std::min(earliest, n.time);
  for (const CStaffLayout::MarkItem& m : m_layout.m_markItems) {
    if (m.box.IsRectEmpty()) continue;
    const int t = XToTime(m_originX + m.box.CenterPoint().x);
    if (t >= from && t <= to) earliest = std::min(earliest, t);
  }
  if (earliest != INT_MAX) return earliest;
  return m_playTime >= from && m_playTime <= to ? m_playTime : -1;
}

void CStaffEditWnd::Draw(CDC* pDC, const CRect& clip) {
  pDC->FillSolidRect(&clip, m_background);
  CRect client;
  GetClientRect(&client);
  m_layout.m_scrollX = m_originX;
  m_layout.m_scrollY = m_originY;
  {
    CDocAccess read(m_pDoc);
    if (read.IsOpen()) {
      if (m_needTables) m_layout.RebuildTables();
      if (m_needTables || m_needBuild || m_builtScrollX != m_originX || m_builtWidth != client.Width()) {
        m_layout.Rebuild(client.Width());
        m_builtScrollX = m_originX;
        m_builtWidth = client.Width();
        if (m_layout.m_raiseQuantize && GetSafeHwnd())
          PostMessage(WM_STAFF_RAISEQUANTIZE, static_cast<WPARAM>(m_layout.m_raiseQuantize), 0);
      }
      m_needTables = m_needBuild = FALSE;
      m_layout.SyncSelection();
    }
  }
  // The brush shows its symbol at every point it has collected.
  m_layout.m_brush.times.assign(m_brushPoints.begin(), m_brushPoints.end());
  m_layout.m_brush.press = m_brushPress;
  m_layout.m_brush.ghost = CStaffLayout::Ghost{};
  if (m_brushNote >= 0) {
    const StaffInputSetting input = BrushInput();
    if (m_brushTool.kind == 0 || m_brushTool.kind == 1 || m_brushTool.kind == 6) {
      m_layout.m_brush.ghost.mode = 1;
      m_layout.m_brush.ghost.noteValue = input.note;
      m_layout.m_brush.ghost.dotted = input.dot != 0;
      m_layout.m_brush.ghost.small = m_brushTool.kind == 1;
    } else if (m_brushTool.kind == 2) {
      m_layout.m_brush.ghost.markCode = MarkCodeOfKind(m_brushTool.detail, &m_layout.m_brush.ghost.markText);
      if (m_layout.m_brush.ghost.markCode) m_layout.m_brush.ghost.mode = 2;
    }
  }
  // The caret's ledger guides go with it while it shows.
  m_layout.m_caretLedgerX = m_caretShown ? TimeToX(m_cursorTime) - m_originX : -1;
  m_layout.m_caretStep = m_caretShown ? m_cursorRow : -1;
  m_layout.Paint(pDC, clip, client.Width());
  CEditorPane::Draw(pDC, clip);
  if (m_layout.m_unshown && !m_warnedUnshown && GetSafeHwnd()) {
    m_warnedUnshown = TRUE;
    PostMessage(WM_STAFF_WARN_UNSHOWN, 0, 0);
  }
}

LRESULT CStaffEditWnd::OnRaiseQuantize(WPARAM quantize, LPARAM) {
  if (quantize < 3 || quantize > 7) return 0;
  auto* doc = dynamic_cast<CStaffDoc*>(m_pDoc);
  BOOL raised = FALSE;
  for (CStaffLayout::Row& row : m_layout.m_rows)
    if (row.setting && row.setting->m_quantize < quantize) {
      row.setting->m_quantize = static_cast<BYTE>(quantize);
      // Stored: the score data tells every window of the new setting.
      if (doc) row.setting->Store(doc);
      raised = TRUE;
    }
  if (!raised) return 0;
  if (CMPStaffPropPage* page = Page()) page->SetDisplayQuantizeSel(GetDisplayQuantize());
  m_needBuild = TRUE;
  InvalidatePane();
  return 0;
}

LRESULT CStaffEditWnd::OnWarnUnshown(WPARAM, LPARAM) {
  Message(IDS_EVENTS_NOT_SHOWN);
  return 0;
}

// ---------------------------------------------------------------- updates

int CStaffEditWnd::PaneOnNotify(const tagMPNOTIFY* record) {
  if (!record) return 0;
  const GUID& kind = record->kind;
  if (kind == MPNOTIFY_IDLE) return 0;
  if (kind == MPNOTIFY_VIEWCODE) {
    OnToolHint(*record);
    return 1;
  }
  if (kind == MPNOTIFY_EDIT) {
    m_needBuild = TRUE;
    if (record->level != kEventLevel) m_needTables = TRUE;
    // What names a deleted or moved object is dropped or re-addressed before anything reads it.
    if (record->level == 1) OnTrackEdit(*record);
    else if (record->level == 2) OnBlockEdit(*record);
    else if (record->level == kEventLevel) OnEventEdit(*record);
  } else if (kind == MPNOTIFY_UNDO || kind == SCORENOTIFY_ATTACH || kind == SCORENOTIFY_DETACH ||
             kind == SCORENOTIFY_REBUILD || kind == SCORENOTIFY_UNDO) {
    if (kind == SCORENOTIFY_DETACH) OnScoreObjectRemoved(static_cast<LONG>(reinterpret_cast<intptr_t>(record->first.event)));
    // A mark the score data gives the conductor track is read with the conductor's marks.
    if (kind == SCORENOTIFY_ATTACH && record->value && record->first.track && record->first.track == m_layout.m_masterMarks.m_conductor)
      m_needTables = TRUE;
    m_needBuild = TRUE;
  } else if (kind == MPNOTIFY_KEYSIG || kind == MPNOTIFY_METER) {
    m_needTables = m_needBuild = TRUE;
  } else if (kind == MPNOTIFY_SCORE) {
    // A new time base: every length and position is counted again.
    if (record->value > 0) m_layout.m_tpq = static_cast<int>(record->value);
    m_needTables = m_needBuild = TRUE;
  } else if (kind == SCORENOTIFY_STAFFINFO) {
    m_needSettings = m_needTables = m_needBuild = TRUE;
  } else if (kind == MPNOTIFY_SELECT) {
    // Drawn again from the song's selection; a block's, in Link mode, changes the staves.
    if (record->level == 2) QueueEditNotify(*record, MPNOTIFY_SELECT);
  } else if (kind == MPNOTIFY_ZOOM) {
    // The program's zoom keys act once the song's earlier changes are in.
    QueueEditNotify(*record, MPNOTIFY_ZOOM);
  } else {
    return 0;
  }
  PostPending();
  return 1;
}

void CStaffEditWnd::OnScoreObjectRemoved(LONG key) {
  // A conductor's mark the object made leaves the window's list alone; the others stay as they are.
  const INT_PTR before = m_layout.m_masterMarks.m_marks.GetCount();
  BOOL shown = FALSE;
  m_layout.m_masterMarks.Remove(key, &shown);
  if (m_layout.m_masterMarks.m_marks.GetCount() != before) m_pointer.master = nullptr;
  if (shown) InvalidatePane(FALSE);
}

int CStaffEditWnd::OnToolHint(const tagMPNOTIFY& record) {
  if (record.kind != MPNOTIFY_VIEWCODE) return 0;
  // The tool numbers of the window's views, the pane's tools in their order; any other is the arrow.
  constexpr DWORD kToolNumbers[] = {0, 1, 2, 3, 4, 5};
  const auto* found = std::find(std::begin(kToolNumbers), std::end(kToolNumbers), record.value);
  const int tool = found == std::end(kToolNumbers) ? 0 : static_cast<int>(found - std::begin(kToolNumbers));
  SelectTool(tool);
  return tool;
}

void CStaffEditWnd::PostPending() {
  if (m_pendingPosted) return;
  m_pendingPosted = GetSafeHwnd() ? PostMessage(WM_STAFF_PENDING, 0, 0) : FALSE;
  if (!GetSafeHwnd()) WorkPending();
}

LRESULT CStaffEditWnd::OnPending(WPARAM, LPARAM) {
  m_pendingPosted = FALSE;
  WorkPending();
  return 0;
}

void CStaffEditWnd::WorkPending() {
  if (m_inPass) {
    m_passAgain = TRUE;
    return;
  }
  m_inPass = TRUE;
  do {
    m_passAgain = FALSE;
    // The song's changes in the order told; entries queued meanwhile are worked off too.
    while (!m_pendingList.IsEmpty()) {
      std::unique_ptr<CNotifyObjScr> entry(static_cast<CNotifyObjScr*>(m_pendingList.RemoveHead()));
      if (!entry) continue;
      const tagMPNOTIFY r = entry->m_body;
      CDocAccess read(m_pDoc);
      if (!read.IsOpen()) continue;
      if (entry->m_kind == MPNOTIFY_ZOOM) {
        // Its change code 0 to 3: time in, time out, staff size up, staff size down.
        if (CMPStaffPropPage* page = Page()) page->Zoom(static_cast<int>(r.code) + IDC_ZOOM_H_IN);
        continue;
      }
      if (entry->m_kind == MPNOTIFY_SELECT) ApplyBlockSelect(r);
      else if (r.level == 1) ApplyTrackEdit(r);
      else if (r.level == 2) ApplyBlockEdit(r);
      else if (r.level == kEventLevel) ApplyEventEdit(r);
    }
    if (m_needTrackSync) SyncLinkedTracks();
    if (m_needSettings) {
      m_needSettings = FALSE;
      CDocAccess read(m_pDoc);
      if (read.IsOpen()) {
        std::vector<POSITION> tracks;
        for (const auto& row : m_layout.m_rows) tracks.push_back(row.track);
        const int current = m_layout.m_curRow;
        m_layout.SetShownTracks(tracks);
        m_layout.m_curRow = current;
        // A staff set anew starts its caret on its top stave, and the page's display-quantize
        // box shows what the staff now has.
        if (m_layout.m_curStave != 0) {
          m_layout.m_curStave = 0;
          ResetCursorRow();
        }
        if (CMPStaffPropPage* page = Page()) page->SetDisplayQuantizeSel(GetDisplayQuantize());
      }
    }
    if (m_caretNote.time >= 0) MoveCaretToNote();
    InvalidatePane();
  } while (m_passAgain);
  m_inPass = FALSE;
  // Measures laid out again: an open print preview paginates them again.
  if (m_needTables || m_needBuild)
    if (auto* view = dynamic_cast<CPianoView*>(GetSafeHwnd() ? GetParent() : nullptr)) view->RepaginatePreview();
}

// ---------------------------------------------------------------- selection and editing

namespace {
// Only the point is kept: the measures a head belongs to are freed by the next layout, which
// may come while a drag is under way.
struct StaffHit : CRollHit {
  int x = 0, y = 0;  // the client point that hit it
  CStaffLayout::ScoreNoteRef score;  // a silent score note's (its id names no event)
};
}  // namespace

CRollHit* CStaffEditWnd::HitTest(UINT, int x, int y) {
  CSymHead* h = m_layout.HeadAt(x, y);
  if (!h) return nullptr;
  CStaffLayout::ScoreNoteRef scoreNote = CStaffLayout::ScoreNoteOf(*h);
  if (!h->m_event && scoreNote.art < 0) return nullptr;
  POSITION event = h->m_event;
  // A score note is hit as the host note it sounds through; one that sounds nothing stands alone.
  if (!event) {
    CDocAccess read(m_pDoc);
    event = read.IsOpen() ? m_layout.SoundingEventOf(scoreNote) : nullptr;
  }
  auto* hit = new StaffHit;
  hit->x = x;
  hit->y = y;
  hit->id.track = h->m_track;
  hit->id.block = h->m_block;
  hit->id.event = event;
  hit->flags = CRollHit::kSelectable | CRollHit::kDraggable | 0x1;
  if (event) scoreNote = {};
  hit->score = m_hitScoreNote = scoreNote;
  return hit;
}

void CStaffEditWnd::SelectEvent(const MPOBJECTID* event, UINT flags) {
  if (!event) return;
  if (event->event) {
    if (!(flags & MK_CONTROL) && !m_layout.m_scoreNotes.empty()) {
      m_layout.DeselectScoreNotes();
      InvalidatePane(FALSE);
    }
    CCaretRollWnd::SelectEvent(event, flags);
    return;
  }
  const CStaffLayout::ScoreNoteRef n = m_hitScoreNote;
  if (n.art < 0 || n.block != event->block) return;
  if (flags & MK_CONTROL) {
    m_layout.DeselectScoreNote(n);
  } else {
    DeselectAll();
    CDocAccess read(m_pDoc);
    if (read.IsOpen()) m_layout.SelectScoreNote(n);
  }
  InvalidatePane(FALSE);
}

BOOL CStaffEditWnd::HasNoteSelection() { return !m_layout.m_selection.empty(); }

BOOL CStaffEditWnd::HasNoExpandableSelection() {
  CDocAccess read(m_pDoc);
  return !read.IsOpen() || m_layout.HasNoExpandableSelection();
}

void CStaffEditWnd::MoveCaretTo(CPoint point, bool snap) {
  if (m_layout.m_curRow < 0) return;
  CursorRecord c = GetCursor();
  c.time = XToTime(std::max<LONG>(0, point.x + m_originX));
  if (snap) c.time = SnapToGrid(c.time);
  c.row = std::max(0, m_layout.StepAtPoint(point.x, point.y, true));
  SetCursor(c);
  if (!m_caretShown) return;
  CPoint p;
  GetCursorPoint(&p);
  ::SetCaretPos(p.x, p.y);
}

// A press moves the caret first, then goes to the tool.
void CStaffEditWnd::OnLButtonDown(UINT flags, CPoint point) {
  MoveCaretTo(point);
  if (PressMark(flags, point)) return;
  PressHead(point);
  // A press elsewhere without Ctrl leaves no mark selected.
  if (!(flags & MK_CONTROL) && !m_layout.m_markItems.empty()) {
    m_layout.DeselectMarks();
    InvalidatePane();
  }
  CCaretRollWnd::OnLButtonDown(flags, point);
}

void CStaffEditWnd::PressHead(CPoint point) {
  if (!IsCurrentTool(0)) return;
  const CSymHead* h = m_layout.HeadAt(point.x, point.y);
  if (!h) return;
  // The note's staff and stave become current, and the control section shows the stave's channel.
  const CPoint centre = h->m_rect.CenterPoint();
  const POSITION track = h->m_track;
  const int stave = h->m_stave;
  for (size_t i = 0; i < m_layout.m_rows.size(); ++i)
    if (m_layout.m_rows[i].track == track) {
      if (static_cast<int>(i) != m_layout.m_curRow) SetCurrentRow(static_cast<int>(i), TRUE);
      m_layout.m_curStave = stave;
      ShowCurrentChannel(m_layout.StaveChannel());
      break;
    }
  // The caret goes to the note itself: the time and the step at its head's middle.
  MoveCaretTo(centre, false);
}

BOOL CStaffEditWnd::PressMark(UINT flags, CPoint point) {
  if (!IsCurrentTool(0) && !IsCurrentTool(1)) return FALSE;
  CStaffLayout::MarkItem item;
  if (m_layout.HeadAt(point.x, point.y)) return FALSE;
  if (!m_layout.MarkAtPoint(point.x, point.y, &item)) return PressConductorMark(flags, point);
  m_hitMark = item;
  m_hasHitMark = TRUE;
  SetFocus();
  // The staff of the mark becomes current, and the caret a drag takes along is on it.
  for (size_t i = 0; i < m_layout.m_rows.size(); ++i)
    if (m_layout.m_rows[i].track == item.track && static_cast<int>(i) != m_layout.m_curRow) {
      SetCurrentRow(static_cast<int>(i), TRUE);
      break;
    }
  if (flags & MK_CONTROL) {
    // Ctrl adds the mark; a selected mark of the score data dragged with Ctrl is copied where the
    // drag takes it, a selected one clicked without moving is taken out.
    if (!m_layout.IsMarkSelected(item)) m_layout.SelectMark(item, true);
    else if (item.markClass != 5 || !CopyDragMarks(item, point)) m_layout.DeselectMark(item);
  } else {
    if (!m_layout.IsMarkSelected(item)) {
      DeselectAll();
      m_layout.SelectMark(item, false);
    }
    // A mark of the score data is dragged: in time from its left part, in pitch from the
    // rest, and a mark with a length stretched from its right third.
    if (item.markClass == 5) {
      InvalidatePane();
      UpdateWindow();
      DragMarks(item, point);
    }
  }
  // The control section shows the mark's channel.
  if (item.markClass == 5) {
    int channel = -1;
    {
      CDocAccess read(m_pDoc);
      SCOREMARKRECORD r{};
      if (read.IsOpen() && m_layout.m_doc->GetScoreMark(item.art, item.index, &r)) channel = static_cast<int>(r.channel);
      CoTaskMemFree(r.text);
    }
    ShowChannelInSection(item.track, channel);
  }
  InvalidatePane();
  return TRUE;
}

BOOL CStaffEditWnd::PressConductorMark(UINT flags, CPoint point) {
  const CMasterMark* mark = m_layout.MasterMarkAtPoint(point.x, point.y);
  if (!mark || !mark->m_event) return FALSE;
  // Its values: the layout that owns it may be made anew by the paints below.
  CStaffLayout::MarkItem item;
  item.track = mark->m_track;
  item.block = mark->m_block;
  item.kind = mark->m_glyph;
  item.box = mark->m_rect;
  const POSITION event = mark->m_event;
  const bool bar = mark->IsBarMark();
  SetFocus();
  BOOL selected = FALSE;
  {
    CDocAccess read(m_pDoc);
    selected = read.IsOpen() && m_pDoc->IsEventSelected(item.track, item.block, event);
  }
  const bool ctrl = (flags & MK_CONTROL) != 0;
  // The mark's event is the song's selection: Ctrl adds it or takes it out, a press alone makes
  // it the only one unless it is selected already.
  if (ctrl || !selected) {
    if (!ctrl) DeselectAll();
    CDocEdit edit(m_pDoc, "");
    POSITION handle = event;
    if (edit.IsOpen()) {
      if (ctrl && selected) m_pDoc->UnmarkEvent(item.track, item.block, event);
      else m_pDoc->MarkEvent(item.track, item.block, &handle);
    }
  }
  // The jump signs below the music make the last staff current, the other marks but the bars the
  // first.
  if (!bar && !m_layout.m_rows.empty()) {
    const bool below = item.kind == 99 || item.kind == 101 || item.kind == 103;
    const int row = below ? static_cast<int>(m_layout.m_rows.size()) - 1 : 0;
    if (row != m_layout.m_curRow) SetCurrentRow(row, TRUE);
    m_layout.m_curStave = 0;
  }
  InvalidatePane();
  if (ctrl) return TRUE;
  UpdateWindow();
  DragMarks(item, point, true);
  InvalidatePane();
  return TRUE;
}

void CStaffEditWnd::DragMarks(const CStaffLayout::MarkItem& item, CPoint press, bool conductor) {
  const int zone = CStaffLayout::MarkZoneOf(item.box, press.x, item.kind, conductor);
  // The selected marks' ghosts follow the pointer, moved or stretched as the zone says.
  m_layout.m_ghost = CStaffLayout::Ghost{};
  m_layout.m_ghost.mode = 5;
  m_layout.m_ghost.press = press;
  m_layout.m_ghost.zone = zone == 3 ? 3 : zone == 1 ? 1 : 2;
  const CPoint end = TrackGhost(press.x, press.y, true);
  m_layout.m_ghost = CStaffLayout::Ghost{};
  if (end == press) return;
  m_layout.m_scrollX = m_originX;
  m_layout.m_scrollY = m_originY;
  // A mark moved takes the caret to the grid time of the drop and the step its bottom reached.
  if (zone != 3) MoveCaretTo(CPoint(end.x, end.y - (press.y - item.box.bottom)));
  const int ticks = XToTime(std::max<LONG>(0, end.x + m_originX)) - XToTime(std::max<LONG>(0, press.x + m_originX));
  int pitch = 0;
  {
    CDocAccess read(m_pDoc);
    if (read.IsOpen()) pitch = m_layout.PitchAtPoint(end.x, end.y) - m_layout.PitchAtPoint(press.x, press.y);
  }
  // A moved partial repeat mark is made into song data again where it now stands.
  if (EditInOneStep(ChangeName(), [&] {
        const BOOL changed = zone == 3 ? m_layout.StretchSelectedMarks(ticks, pitch)
                                       : m_layout.MoveSelectedMarks(zone == 1 ? ticks : 0, zone == 2 ? pitch : 0);
        return changed ? 0 : kNoEdit;
      }))
    Relayout();
}

COleDataSource* CStaffEditWnd::CreateMarkDragSource(const CStaffLayout::MarkItem& item, CPoint press) {
  CDocAccess read(m_pDoc);
  if (!read.IsOpen() || item.markClass != 5) return nullptr;
  // The pressed mark's key and time go with the streams: the drop puts it under the pointer.
  SCOREMARKRECORD r{};
  int groupTime = 0;
  const bool known = m_layout.m_doc->GetScoreMark(item.art, item.index, &r) && m_layout.m_doc->GetScoreBlockTime(item.art, &groupTime);
  CoTaskMemFree(r.text);
  if (!known) return nullptr;
  m_layout.m_dragAnchorPitch = r.value1;
  m_layout.m_dragAnchorTime = groupTime + static_cast<int>(r.time);
  m_layout.m_dragReference = MPOBJECTID{};
  m_layout.m_dragReferenceArt = -1;
  m_copyDrag = true;
  // The selected marks' ghosts follow the drag wherever it goes.
  m_layout.m_ghost = CStaffLayout::Ghost{};
  m_layout.m_ghost.mode = 5;
  m_layout.m_ghost.press = m_layout.m_ghost.at = press;
  m_layout.m_ghost.copy = true;
  IStorage* root = m_layout.CopySelection();
  COleDataSource* source = root ? m_format.CreateDataSource(root) : nullptr;
  if (!source) SetDragSource(0);
  return source;
}

BOOL CStaffEditWnd::CopyDragMarks(const CStaffLayout::MarkItem& item, CPoint press) {
  if (!DetectDrag(this, nullptr)) return FALSE;
  COleDataSource* source = CreateMarkDragSource(item, press);
  if (!source) return FALSE;
  SetDragSource(1);
  source->DoDragDrop(DROPEFFECT_COPY | DROPEFFECT_MOVE | DROPEFFECT_LINK);
  delete source;
  SetDragSource(0);
  return TRUE;
}

void CStaffEditWnd::DeselectAll() {
  if (!m_layout.m_markItems.empty() || !m_layout.m_scoreNotes.empty()) {
    m_layout.DeselectMarks();
    m_layout.DeselectScoreNotes();
    InvalidatePane();
  }
  CCaretRollWnd::DeselectAll();
}

void CStaffEditWnd::DeleteSelection() {
  // Everything selected goes in one step, with what the partial repeat update does after it.
  CDocEdit step(m_pDoc, DeleteEventName());
  BOOL hostNotes = FALSE;
  {
    CDocAccess read(m_pDoc);
    hostNotes = read.IsOpen() && m_pDoc->RebuildEventSelection() != nullptr;
  }
  const BOOL marks = m_layout.DeleteSelectedMarks(), notes = m_layout.DeleteSelectedScoreNotes();
  if (marks || notes) Relayout();
  DeleteSelectedEvents();
  // What partial repeats made of the deleted notes and marks goes with them.
  if (marks || notes || hostNotes) AutoUpdateRepeatMarks();
}

void CStaffEditWnd::DeleteSelectedEvents() {
  // The selected notes of the shown staffs go, and every selected event of the current staff's
  // current block and of the conductor track; what is selected elsewhere in the song stays.
  struct Doomed {
    POSITION track, block, event;
  };
  std::vector<Doomed> doomed;
  {
    CDocAccess read(m_pDoc);
    if (!read.IsOpen()) return;
    const POSITION conductor = m_layout.ConductorTrack(), current = GetRowTrack(m_layout.m_curRow);
    for (POSITION p = m_pDoc->RebuildEventSelection(); p;) {
      POSITION track = nullptr, block = nullptr;
      CSelEventMap* map = nullptr;
      m_pDoc->GetNextSelBlockMap(p, &track, &block, &map);
      if (!map || !PlainBlock(m_layout.m_doc, track, block)) continue;
      const bool whole = track == conductor || (track == current && block == m_layout.m_curBlock);
      const bool shown = std::any_of(m_layout.m_rows.begin(), m_layout.m_rows.end(),
                                     [&](const CStaffLayout::Row& r) { return r.track == track; });
      if (!whole && !shown) continue;
      for (POSITION m = map->GetStartPosition(); m;) {
        void* key = nullptr;
        void* value = nullptr;
        map->GetNextAssoc(m, key, value);
        const POSITION event = static_cast<POSITION>(key);
        bool note = false;
        if (!whole) {
          tagMPEVENT e{};
          note = m_pDoc->GetEventEx(track, block, event, &e, 0x203F0FFF) && (e.kind == MPEVENT_NOTE || IsTaggedDataEvent(e));
          ClearEventRecord(&e);
        }
        if (whole || note) doomed.push_back({track, block, event});
      }
    }
  }
  if (doomed.empty()) return;
  CDocEdit edit(m_pDoc, DeleteEventName());
  if (!edit.IsOpen()) return;
  for (const Doomed& d : doomed)
    if (!m_pDoc->DeleteEvent(d.track, d.block, d.event)) break;
}

BOOL CStaffEditWnd::RefuseLinkBlock() {
  BOOL link = TRUE;
  {
    CDocAccess read(m_pDoc);
    link = !read.IsOpen() || m_layout.CurrentBlockIsLink();
  }
  if (link) Message(IDS_EDIT_LINK_BLOCK);
  return link;
}

void CStaffEditWnd::ScoreArticulation() {
  if (RefuseLinkBlock()) {
    InvalidatePane();
    return;
  }
  // The score data asks for the articulation's settings and writes it in a step of its own: the
  // partial repeat update follows that step, never with a dialog inside an open edit.
  if (!m_layout.ScoreArticulation()) return;
  AutoUpdateRepeatMarks();
  Relayout();
}

void CStaffEditWnd::OnRButtonDown(UINT, CPoint point) {
  MoveCaretTo(point);
  Invalidate(FALSE);
}

void CStaffEditWnd::BrushPress(int x, int y) { m_brushPress = CPoint(x, y); }

BOOL CStaffEditWnd::BrushTarget(int x, int y, int* note, int* channel) {
  int length = 0, velocity = 0, accidental = 0;
  PaletteNote(&length, &velocity, &accidental);
  *channel = -1;
  CDocAccess read(m_pDoc);
  if (!read.IsOpen()) return FALSE;
  *note = m_layout.PenPitchAtPoint(x, y, accidental);
  const CStaffSetting* setting = GetRowSetting(m_layout.m_curRow);
  if (setting && setting->StaffKind() == kTablatureStaff) {
    int fret = 0;
    if (!TabNoteAtPoint(x, y, channel, note, &fret, FALSE)) return FALSE;
  }
  *note = PercussionEntryNote(x, y, m_brushTool.detail, *note);
  // A mark takes the pitch under the press whatever the staff.
  if (m_brushTool.kind == 2) *note = m_layout.PenPitchAtPoint(x, y, accidental);
  return *note >= 0;
}

void CStaffEditWnd::BrushPhase(int phase) {
  if (phase == 1) {
    BrushBegin(PaletteNoteSetting(nullptr));
    return;
  }
  BrushEnd();
}

void CStaffEditWnd::BrushBegin(const StaffNoteSetting& tool) {
  StopPreviewNotes();
  ClearRange();
  m_brushPoints.clear();
  m_brushNote = -1;
  if (m_layout.m_curRow < 0) {
    Message(IDS_SELECT_TRACK);
    return;
  }
  m_layout.m_scrollX = m_originX;
  m_layout.m_scrollY = m_originY;
  {
    CDocAccess read(m_pDoc);
    if (!read.IsOpen()) return;
    if (m_layout.CurrentBlockIsLink()) {
      Message(IDS_EDIT_LINK_BLOCK);
      return;
    }
  }
  DeselectAll();
  // Notes, grace notes, marks other than the text-bearing ones, percussion notes.
  m_brushTool = tool;
  const BYTE kind = m_brushTool.kind;
  if ((kind != 0 && kind != 1 && kind != 2 && kind != 6) || (kind == 2 && IsTextMark(m_brushTool.detail))) return;
  int note = -1, channel = -1;
  if (!BrushTarget(m_brushPress.x, m_brushPress.y, &note, &channel)) {
    if (note < 0 && kind != 2) Message(IDS_NOT_IN_PERCUSSION_GROUP);
    return;
  }
  m_brushNote = note;
  m_brushChannel = channel;
  if (kind != 2) PlayPreviewNote(m_brushNote, BrushInput().velocityValue, std::max(0, m_brushChannel), 64);
}

void CStaffEditWnd::BrushEnd() {
  // The release: every collected time gets its symbol, in one edit.
  StopPreviewNotes();
  if (m_brushNote >= 0 && !m_brushPoints.empty()) {
    const StaffInputSetting input = BrushInput();
    const int length = InputLength(input, m_layout.m_tpq), velocity = input.velocityValue;
    const BOOL shift = (GetKeyState(VK_SHIFT) & 0x8000) != 0;
    // Times outside the block enter nothing; one of them is reason enough to say so.
    EditInOneStep(InsertName(), [&] {
      UINT refused = 0;
      if (m_pDoc->IsEditOpen())
        for (int time : m_brushPoints) {
          UINT r = 0;
          switch (m_brushTool.kind) {
            case 1:
              r = m_layout.InsertGraceNote(m_brushTool.detail, time, m_brushNote, input.gate, velocity, m_brushChannel);
              break;
            case 2: {
              // A mark reaches the same beat and tick of the next measure.
              int measure = 1, beat = 1;
              UINT tick = 0;
              int64_t end = 0;
              if (!m_pDoc->TicksToPosition(time, &measure, &beat, &tick, MPTIME_TICKS, 0) ||
                  !m_pDoc->PositionToTicks(measure + 1, beat, tick, &end, MPTIME_TICKS, 0))
                break;
              r = m_layout.InsertPaletteMark(m_brushTool.detail, m_brushNote, m_brushNote, time, static_cast<int>(end),
                                             shift, m_brushChannel, false);
              break;
            }
            default:
              r = m_layout.InsertNote(time, m_brushNote, length, velocity, nullptr, m_brushChannel);
          }
          if (r && !refused) refused = r;
        }
      // Partial repeats are made into song data once, for all of them.
      if (m_pDoc->IsEditOpen() && m_brushTool.kind == 2 && m_brushTool.detail >= 37 && m_brushTool.detail <= 41 &&
          !shift)
        m_layout.UpdateRepeatMarks();
      return refused;
    });
  }
  m_brushPoints.clear();
  m_brushNote = -1;
}

StaffInputSetting CStaffEditWnd::BrushInput() {
  StaffInputSetting input;
  if (CMPStaffPropPage* page = PageOf(this))
    input = m_brushTool.kind == 6 ? page->GetPaletteDrumInputSetting() : page->GetPaletteInputSetting();
  return input;
}

void CStaffEditWnd::BrushPaint(int x, int y) {
  (void)y;
  if (m_brushNote < 0) return;
  const int time = SnapToGrid(XToTime(std::max<LONG>(0, x + m_originX)));
  Invalidate(FALSE);
  if (!m_brushPoints.insert(time).second || m_brushTool.kind == 2) return;
  StopPreviewNotes();
  PlayPreviewNote(m_brushNote, BrushInput().velocityValue, std::max(0, m_brushChannel), 64);
}

void CStaffEditWnd::SelectAlso(const MPOBJECTID& event) {
  if (!event.event) {
    CDocAccess read(m_pDoc);
    if (read.IsOpen() && m_hitScoreNote.block == event.block) m_layout.SelectScoreNote(m_hitScoreNote);
    return;
  }
  CDocEdit edit(m_pDoc, "");
  if (!edit.IsOpen() || m_pDoc->IsEventSelected(event.track, event.block, event.event)) return;
  POSITION handle = event.event;
  m_pDoc->MarkEvent(event.track, event.block, &handle);
}

int CStaffEditWnd::ConnectSelectedNotes() {
  // What partial repeats made of the connected notes follows them, in the same step.
  if (!EditInOneStep(UndoNameOf(IDS_CONNECT_NOTES, "Connect notes"),
                     [&] { return m_layout.ConnectNotes() ? 0u : kNoEdit; }))
    return 0;
  Relayout();
  return 1;
}

void CStaffEditWnd::OnRangeSelected() {
  if (m_range.left == -1) return;
  const int from = m_layout.XToTime(m_range.left), to = m_layout.XToTime(m_range.right);
  m_layout.m_scrollX = m_originX;
  m_layout.m_scrollY = m_originY;
  m_layout.SelectRange(from, to, m_range.top, m_range.bottom);
  InvalidatePane(FALSE);
}

void CStaffEditWnd::ClickEmpty(int x, int y) {
  if (IsCurrentTool(1)) PenInput(x, y);
}

void CStaffEditWnd::Message(UINT stringId) {
  CString text, caption;
  text.LoadString(stringId);
  caption.LoadString(IDS_STAFF_NAME);
  MessageBox(text, caption, MB_OK | MB_ICONEXCLAMATION);
}

void CStaffEditWnd::DropRangeAfterRepeats() {
  if (!m_layout.m_repeatsMade) return;
  m_layout.m_repeatsMade = false;
  ResetRange();
}

void CStaffEditWnd::AutoUpdateRepeatMarks() {
  if (CMPStaffPropPage* page = PageOf(this); page && page->m_repeatUpdate) m_layout.UpdateRepeatMarks();
  DropRangeAfterRepeats();
}

BOOL CStaffEditWnd::Told(UINT refused) {
  if (refused) Message(refused);
  InvalidatePane();
  return refused == 0;
}

void CStaffEditWnd::Made() {
  m_needBuild = TRUE;
  AutoUpdateRepeatMarks();
}

BOOL CStaffEditWnd::Edited(UINT refused) {
  if (!refused) Made();
  return Told(refused);
}

BOOL CStaffEditWnd::EditInOneStep(const CString& undoName, const std::function<UINT()>& action) {
  UINT refused = 0;
  {
    CDocEdit step(m_pDoc, undoName);
    refused = action();
    if (refused == kNoEdit) return FALSE;
    if (!refused) Made();
  }
  return Told(refused);
}

void CStaffEditWnd::PaletteNote(int* length, int* velocity, int* accidental) {
  *length = m_layout.m_tpq;
  *velocity = 100;
  *accidental = 3;
  for (CWnd* w = GetParent(); w; w = w->GetParent())
    if (auto* page = dynamic_cast<CMPStaffPropPage*>(w)) {
      const StaffInputSetting setting = page->GetPaletteInputSetting();
      *length = InputLength(setting, m_layout.m_tpq);
      if (setting.velocityValue >= 1 && setting.velocityValue <= 127) *velocity = setting.velocityValue;
      // Its accidental byte: 0 sharp, 1 natural, 2 flat, any other the key's.
      *accidental = setting.addNote;
      return;
    }
}

void CStaffEditWnd::InsertSameNote() {
  if (!m_caretShown) return;
  StaffInputSetting setting;
  for (CWnd* w = GetParent(); w; w = w->GetParent())
    if (auto* page = dynamic_cast<CMPStaffPropPage*>(w)) {
      setting = page->GetPalettePage() == 8 ? page->GetPaletteDrumInputSetting() : page->GetPaletteInputSetting();
      break;
    }
  if (setting.note > 6) setting.note = 2;
  const int length = std::max(1, InputLength(setting, m_layout.m_tpq) * setting.gate / 100);
  StopPreviewNotes();
  EditInOneStep(InsertName(), [&] {
    std::vector<int> sounded;
    const UINT refused = m_layout.InsertSameNote(m_cursorTime, length, setting.velocityValue, &sounded);
    for (int note : sounded) PlayPreviewNote(note, setting.velocityValue, 0, 64);
    if (!sounded.empty()) StartPreviewTimer();
    return refused;
  });
}

BOOL CStaffEditWnd::ChooseFret(int x, int y, int* fret) {
  CMenu menu;
  if (!menu.CreatePopupMenu()) return FALSE;
  for (int f = 0; f <= 24; ++f) {
    CString text;
    text.Format("%d", f);
    // Three columns of nine.
    menu.AppendMenu(MF_STRING | (f == 9 || f == 18 ? MF_MENUBARBREAK : 0), kFretCommand + f, text);
  }
  if (*fret >= 0 && *fret <= 24) menu.SetDefaultItem(static_cast<UINT>(*fret), TRUE);
  CPoint screen(x, y);
  ClientToScreen(&screen);
  const UINT chosen =
      static_cast<UINT>(menu.TrackPopupMenu(TPM_RETURNCMD | TPM_RIGHTBUTTON, screen.x, screen.y, this));
  menu.DestroyMenu();
  if (chosen < kFretCommand || chosen > kFretCommand + 24) return FALSE;
  *fret = static_cast<int>(chosen - kFretCommand);
  return TRUE;
}

BOOL CStaffEditWnd::TabNoteAtPoint(int x, int y, int* channel, int* note, int* fret, BOOL askFret) {
  const int string = m_layout.TabStringAtY(y);
  if (askFret) {
    if (!ChooseFret(x, y, fret)) return FALSE;
  } else {
    *fret = 0;
  }
  return m_layout.TabNote(string, *fret, channel, note);
}

BOOL CStaffEditWnd::ChangeFretOfHitNote(POSITION block, POSITION event, int x, int y,
                                        const CStaffLayout::ScoreNoteRef& score) {
  int string = 0, fret = 0;
  {
    CDocAccess read(m_pDoc);
    if (!read.IsOpen() || !m_layout.FretOfNote(block, event, score, &string, &fret)) return FALSE;
  }
  if (!ChooseFret(x, y, &fret)) return FALSE;
  // The partial repeats take the note at its new fret, in the change's step.
  return EditInOneStep(ChangeName(),
                       [&] { return m_layout.SetFretOfNote(block, event, score, fret) ? 0u : kNoEdit; });
}

BOOL CStaffEditWnd::SplitTabChannels(POSITION track, int strings, const BYTE* openPitches, const BYTE* channels) {
  // The notes on their new channels are the partial repeats' too, in the split's step.
  if (!EditInOneStep(ChangeName(), [&] {
        return m_layout.SplitTabChannels(track, strings, openPitches, channels) ? 0u : kNoEdit;
      }))
    return FALSE;
  Relayout();
  return TRUE;
}

void CStaffEditWnd::OnLButtonDblClk(UINT, CPoint point) {
  // The eraser does nothing on a double click.
  if (IsCurrentTool(2)) return;
  // With the arrow a text-bearing mark opens its text dialog.
  const bool onHead = m_layout.HeadAt(point.x, point.y) != nullptr;
  if (!onHead) {
    HitTestPointer(point.x, point.y);
    if (IsCurrentTool(0) && m_hasHitMark && CStaffLayout::TextMarkKind(m_hitMark) >= 0) {
      ChangeText();
      return;
    }
  }
  std::unique_ptr<CRollHit> hit(HitTest(0, point.x, point.y));
  auto* h = dynamic_cast<StaffHit*>(hit.get());
  // A conductor's mark of the conductor track's events: its event, shown as a staff or not.
  const CMasterMark* master = h ? nullptr : m_layout.MasterMarkAtPoint(point.x, point.y);
  if (master && master->m_event) {
    OpenEventListOn(master->m_track, master->m_block, master->m_event);
    return;
  }
  // A mark of the score data: its object, which stays the pane's selected mark too.
  if (!h && !onHead && m_hasHitMark && m_hitMark.art >= 0) {
    const CStaffLayout::MarkItem mark = m_hitMark;
    if (OpenEventListOn(mark.track, mark.block, nullptr, mark.art, mark.index)) {
      m_layout.SelectMark(mark, false);
      InvalidatePane(FALSE);
    }
    return;
  }
  if (!h || (!h->id.event && h->score.art < 0)) return;
  const int row = m_layout.RowAtY(point.y);
  if (row >= 0) m_layout.m_curRow = row;
  const CStaffSetting* setting = GetRowSetting(m_layout.m_curRow);
  if (setting && setting->StaffKind() == kTablatureStaff) {
    if (ChangeFretOfHitNote(h->id.block, h->id.event, point.x, point.y, h->score)) Relayout();
    return;
  }
  if (h->id.event) {
    OpenEventListOn(h->id.track, h->id.block, h->id.event);
    return;
  }
  // A note of the score data alone: its item, selected in the pane as well.
  const CStaffLayout::ScoreNoteRef note = h->score;
  if (OpenEventListOn(note.track, note.block, nullptr, note.art, note.index)) {
    CDocAccess read(m_pDoc);
    if (read.IsOpen()) m_layout.SelectScoreNote(note);
    InvalidatePane(FALSE);
  }
}

BOOL CStaffEditWnd::OpenEventListOn(POSITION track, POSITION block, POSITION event, LONG art, int index) {
  // Nothing else stays selected: the staff's own items, the song's events and blocks.
  DeselectAll();
  {
    CDocEdit edit(m_pDoc, "");
    if (!edit.IsOpen()) return FALSE;
    m_pDoc->ClearSelection();
    POSITION b = block;
    m_pDoc->MarkBlock(track, &b);
    POSITION e = event;
    if (event)
      m_pDoc->MarkEvent(track, block, &e);
    else
      m_layout.m_doc->MarkScoreEvents(track, block, art, static_cast<DWORD>(index));
  }
  InvalidatePane(FALSE);
  // With the arrow the event list opens on it.
  if (!IsCurrentTool(0)) return TRUE;
  WCHAR* text = nullptr;
  if (FAILED(StringFromCLSID(kEventListDocument, &text)) || !text) return TRUE;
  MPWINDOWREC request{text, 1, nullptr, nullptr};
  m_layout.m_doc->SetSongValueC2188B21(&request);
  CoTaskMemFree(text);
  return TRUE;
}

namespace {
// The staff pane's tracker for the pen's entries: the pointer's client position, as it is, goes
// to the pane's feedback; past an edge of the pane the pane scrolls (every 100 ms while the
// pointer stays there) and the feedback waits where it was.
class CStaffPaneTracker : public CPaneTracker {
 public:
  CStaffPaneTracker(CStaffEditWnd* pane, const CRect& area, std::function<void(CPoint)> feedback)
      : CPaneTracker(pane, area, kLeft | kRight | kTop | kBottom, &CStaffPaneTracker::AutoScroll, nullptr),
        m_staff(pane),
        m_feedback(std::move(feedback)) {}

  int OnMove(int* feedbackShown, POINT*) override {
    m_staff->Invalidate(FALSE);
    // The feedback is painted with the pane, so nothing is left to take away.
    *feedbackShown = 0;
    POINT cursor{};
    if (const int leaving = CheckLeave(&cursor)) return leaving;
    m_lastX = cursor.x;
    m_lastY = cursor.y;
    if (m_feedback) m_feedback(CPoint(cursor));
    *feedbackShown = 1;
    return 0;
  }

 private:
  static int AutoScroll(CRollWnd* pane, BYTE edges) { return static_cast<CStaffEditWnd*>(pane)->ScrollWhileTracking(edges); }
  CStaffEditWnd* m_staff;
  std::function<void(CPoint)> m_feedback;
};

// The ghost of a palette mark of the pen (tool kinds 2 and 7): its code and text; FALSE for the
// marks dragged out as spans, which show none.
bool MarkGhostOf(const StaffNoteSetting& tool, CStaffLayout::Ghost* ghost) {
  ghost->markText = 0;
  if (tool.kind == 7) {
    if (tool.detail > 16) return false;
    ghost->markCode = tool.detail <= 14 ? 96 + tool.detail : 111;
    return true;
  }
  const int d = tool.detail;
  if (tool.kind != 2 || d <= 4 || (d >= 17 && d <= 21) || d == 26 || d == 35 || d == 36) return false;
  ghost->markCode = MarkCodeOfKind(d, &ghost->markText);
  return ghost->markCode != 0;
}
}  // namespace

CPoint CStaffEditWnd::TrackGhost(int x, int y, bool atCursor) {
  m_layout.m_ghost.at = CPoint(x, y);
  CPoint end(x, y);
  if (GetSafeHwnd()) {
    InvalidatePane(FALSE);
    UpdateWindow();
    CRect client;
    GetClientRect(&client);
    CStaffPaneTracker tracker(this, client, [this](CPoint at) { MoveGhost(at); });
    POINT cursor{};
    const BOOL released = tracker.Track(x, y, &cursor);
    end = atCursor ? (released ? CPoint(cursor) : CPoint(x, y)) : m_layout.m_ghost.at;
  }
  m_layout.m_ghost.mode = 0;
  m_pointerPitch = -1;
  m_ghostSounds = 0;
  InvalidatePane(FALSE);
  return end;
}

int CStaffEditWnd::ScrollWhileTracking(BYTE edges) {
  auto* view = dynamic_cast<CScrlPlugView*>(GetSafeHwnd() ? GetParent() : nullptr);
  if (!view) return edges;
  const CPoint before = GetScrollOrigin();
  // The view scrolls the pane with the stave header, the sections and its bars.
  view->ScrollByFlags(edges);
  const CSize moved = GetScrollOrigin() - before;
  m_layout.m_scrollX = m_originX;
  m_layout.m_scrollY = m_originY;
  // A span being dragged out, and the selection being dragged, keep their press on the music
  // they were pressed on.
  if (m_layout.m_ghost.mode >= 3) m_layout.m_ghost.press -= moved;
  if (moved != CSize(0, 0)) UpdateWindow();
  return edges;
}

void CStaffEditWnd::OnAutoScroll(BYTE edges) { ScrollWhileTracking(edges); }

void CStaffEditWnd::MoveGhost(CPoint at) {
  if (at == m_layout.m_ghost.at) return;
  m_layout.m_ghost.at = at;
  // A note ghost sounds the pitch under it whenever that changes; dragged notes the pressed
  // one's pitch at the step the drag has taken it to.
  const CStaffLayout::Ghost& g = m_layout.m_ghost;
  const bool dragged = g.mode == 4 && g.zone != 1 && g.anchor.x >= 0 && m_pointerPitch >= 0;
  if ((dragged || (g.mode == 1 && m_ghostSounds)) && at.x + m_layout.m_scrollX >= 0) {
    int pitch = -1;
    {
      CDocAccess read(m_pDoc);
      if (read.IsOpen())
        pitch = dragged               ? m_layout.PitchAtPointInKey(g.anchor.x, g.anchor.y + m_layout.DragOffset().y)
                : m_ghostSounds == 2 ? m_layout.PercussionNoteAtPoint(at.x, at.y)
                                     : m_layout.PenPitchAtPoint(at.x, at.y, m_penAccidental);
    }
    if (pitch >= 0 && pitch != m_pointerPitch) {
      StopPreviewNotes();
      PlayPreviewNote(pitch, m_penVelocity, 0, 64);
      m_pointerPitch = pitch;
    }
  }
  InvalidatePane(FALSE);
  UpdateWindow();
}

void CStaffEditWnd::StartGhostSound(int x, int y) {
  const CStaffSetting* setting = GetRowSetting(m_layout.m_curRow);
  const int kind = setting ? setting->StaffKind() : 0;
  // Nothing sounds on a tablature before the fret is chosen.
  m_ghostSounds = kind == kTablatureStaff ? 0 : kind == kPercussionStaff ? 2 : 1;
  m_pointerPitch = -1;
  if (!m_ghostSounds || x + m_layout.m_scrollX < 0) return;
  {
    CDocAccess read(m_pDoc);
    if (!read.IsOpen()) return;
    m_pointerPitch = m_ghostSounds == 2 ? m_layout.PercussionNoteAtPoint(x, y) : m_layout.PenPitchAtPoint(x, y, m_penAccidental);
  }
  if (m_pointerPitch >= 0) PlayPreviewNote(m_pointerPitch, m_penVelocity, 0, 64);
}

CPoint CStaffEditWnd::ReleasePoint(int x, int y) {
  CRect client;
  GetClientRect(&client);
  CStaffPaneTracker tracker(this, client, nullptr);
  POINT end{};
  if (GetSafeHwnd() && tracker.Track(x, y, &end)) return CPoint(end);
  return CPoint(x, y);
}

BOOL CStaffEditWnd::PenInput(int x, int y) {
  const int row = m_layout.RowAtY(y);
  if (row >= 0 && row != m_layout.m_curRow) {
    m_layout.m_curRow = row;
    m_layout.m_curStave = 0;
  }
  const StaffNoteSetting tool = PaletteNoteSetting(nullptr);
  if (tool.kind == 5 || tool.kind == 7) {
    if (RefuseLinkBlock()) {
      InvalidatePane();
      return FALSE;
    }
    if (tool.kind == 5) return ShiftFromPoint(tool.detail, x);
    // A conductor mark goes where the button is released, its ghost following the pen.
    if (MarkGhostOf(tool, &m_layout.m_ghost)) {
      m_layout.m_ghost.mode = 2;
      return EnterConductorMark(tool.detail, TrackGhost(x, y, true));
    }
    return EnterConductorMark(tool.detail, ReleasePoint(x, y));
  }
  if (tool.kind == 2) {
    if (RefuseLinkBlock()) {
      InvalidatePane();
      return FALSE;
    }
    // A mark goes where the button is released, its ghost following the pen; a span is dragged
    // out from the press.
    const bool shift = (GetKeyState(VK_SHIFT) & 0x8000) != 0;
    if (MarkGhostOf(tool, &m_layout.m_ghost)) {
      m_layout.m_ghost.mode = 2;
      const CPoint end = TrackGhost(x, y, true);
      return EnterPaletteMark(tool.detail, CPoint(x, y), end, shift);
    }
    // A span shows itself from the press to the pointer while it is dragged out.
    m_layout.m_ghost.mode = 3;
    m_layout.m_ghost.press = CPoint(x, y);
    m_layout.m_ghost.spanKind = tool.detail;
    const CPoint end = TrackGhost(x, y, true);
    // The press where the pane has scrolled it to meanwhile.
    return EnterPaletteMark(tool.detail, m_layout.m_ghost.press, end, shift);
  }
  if (tool.kind == 1 || tool.kind == 6) {
    if (RefuseLinkBlock()) {
      InvalidatePane();
      return FALSE;
    }
    // A percussion or grace note goes where the pen is let go, its ghost (a grace note's small)
    // following it.
    StopPreviewNotes();
    m_layout.m_scrollX = m_originX;
    m_layout.m_scrollY = m_originY;
    m_layout.m_ghost.mode = 1;
    m_layout.m_ghost.small = tool.kind == 1;
    if (tool.kind == 1) StartGhostSound(x, y);
    const CPoint end = TrackGhost(x, y, false);
    m_layout.m_ghost.small = false;
    return tool.kind == 6 ? EnterPercussionNote(tool.detail, end) : EnterGraceNote(tool.detail, end);
  }
  // A tuplet goes in at the press; the other note commands and groupings act on the selection.
  if (tool.kind == 4 && tool.subKind == 3) {
    if (RefuseLinkBlock()) {
      InvalidatePane();
      return FALSE;
    }
    return EnterTuplet(x, y);
  }
  if (tool.kind == 3 || tool.kind == 4) return FALSE;
  int length = 0, velocity = 0, accidental = 0;
  PaletteNote(&length, &velocity, &accidental);
  m_layout.m_scrollX = m_originX;
  m_layout.m_scrollY = m_originY;
  // The pitch under the pen sounds while the note's ghost follows it.
  StopPreviewNotes();
  const CStaffSetting* setting = GetRowSetting(m_layout.m_curRow);
  const int kind = setting ? setting->StaffKind() : 0;
  StaffInputSetting input;
  if (CMPStaffPropPage* page = PageOf(this)) input = page->GetPaletteInputSetting();
  m_penVelocity = velocity;
  m_penAccidental = accidental;
  // On a staff split by channel the note goes to the current stave's channel, shown in the section.
  if (kind != kTablatureStaff && kind != kPercussionStaff) ShowCurrentChannel(m_layout.StaveChannel());
  StartGhostSound(x, y);
  m_layout.m_ghost.mode = 1;
  m_layout.m_ghost.noteValue = input.note;
  m_layout.m_ghost.dotted = input.dot != 0;
  // The note goes in at the grid time where the pen is let go.
  const CPoint end = TrackGhost(x, y, false);
  return EnterNote(end, EntryTime(end.x, true), length, tool);
}

int CStaffEditWnd::EntryTime(int x, bool snap) {
  if (m_cursorEntryTime >= 0) return m_cursorEntryTime;
  if (x + m_originX < 0) return -1;
  const int time = m_layout.XToTime(x + m_originX);
  return snap ? SnapToGrid(time) : time;
}

BOOL CStaffEditWnd::EnterNote(CPoint at, int time, int length, const StaffNoteSetting& tool) {
  int ignored = 0, velocity = 0, accidental = 0;
  PaletteNote(&ignored, &velocity, &accidental);
  m_layout.m_scrollX = m_originX;
  m_layout.m_scrollY = m_originY;
  if (time < 0) {
    StopPreviewNotes();
    return Edited(IDS_OUT_OF_BLOCK);
  }
  const CStaffSetting* setting = GetRowSetting(m_layout.m_curRow);
  const bool tablature = setting && setting->StaffKind() == kTablatureStaff;
  int channel = -1, note = -1;
  {
    CDocAccess read(m_pDoc);
    if (!read.IsOpen()) return FALSE;
    if (const UINT refused = m_layout.EntryRefusal(time)) {
      StopPreviewNotes();
      return Edited(refused);
    }
    // With the percussion palette shown its item gives the note, wherever it goes in.
    note = PercussionEntryNote(at.x, at.y, tool.detail, tablature ? -1 : m_layout.PenPitchAtPoint(at.x, at.y, accidental));
  }
  // The new note alone is selected once it is in.
  DeselectAll();
  if (tablature && PaletteMode() != kStaffPalettePercussionPage) {
    // The string there and the fret picked from the menu give the note and its channel.
    StopPreviewNotes();
    int fret = 0;
    if (!TabNoteAtPoint(at.x, at.y, &channel, &note, &fret, TRUE)) {
      InvalidatePane(FALSE);
      return FALSE;
    }
    ShowCurrentChannel(channel);
  }
  if (note < 0) {
    StopPreviewNotes();
    return Edited(IDS_NOT_IN_PERCUSSION_GROUP);
  }
  if (note != m_pointerPitch) {
    StopPreviewNotes();
    PlayPreviewNote(note, velocity, std::max(0, channel), 64);
  }
  // As a grace note: at the cursor or on a tablature the note keeps sounding for half a second,
  // from the pen on another staff it stops as soon as it is in.
  const bool keepSounding = m_cursorEntryTime >= 0 || tablature;
  return EditInOneStep(InsertName(), [&] {
    const UINT refused = m_layout.InsertNote(time, note, length, velocity, nullptr, channel);
    if (refused || !keepSounding)
      StopPreviewNotes();
    else
      StartPreviewTimer();
    return refused;
  });
}

BOOL CStaffEditWnd::EnterGraceNote(int detail, CPoint at) {
  StaffInputSetting setting;
  if (CMPStaffPropPage* page = PageOf(this)) setting = page->GetPaletteInputSetting();
  int length = 0, velocity = 0, accidental = 0;
  PaletteNote(&length, &velocity, &accidental);
  m_layout.m_scrollX = m_originX;
  m_layout.m_scrollY = m_originY;
  StopPreviewNotes();
  if (at.x + m_originX < 0) return Edited(IDS_OUT_OF_BLOCK);
  int time = 0, note = 0;
  {
    CDocAccess read(m_pDoc);
    if (!read.IsOpen()) return FALSE;
    // Grace notes go where they are put, off the grid.
    time = EntryTime(at.x, false);
    note = PercussionEntryNote(at.x, at.y, detail, m_layout.PenPitchAtPoint(at.x, at.y, accidental));
  }
  if (note < 0) return Edited(IDS_NOT_IN_PERCUSSION_GROUP);
  // On a tablature the string under the pen and the fret chosen give the note and its channel.
  int channel = -1;
  const CStaffSetting* staff = GetRowSetting(m_layout.m_curRow);
  const bool tablature = staff && staff->StaffKind() == kTablatureStaff;
  if (tablature && PaletteMode() != kStaffPalettePercussionPage) {
    int fret = 0;
    if (!TabNoteAtPoint(at.x, at.y, &channel, &note, &fret, TRUE)) {
      InvalidatePane(FALSE);
      return FALSE;
    }
  }
  ShowCurrentChannel(channel >= 0 ? channel : m_layout.StaveChannel());
  PlayPreviewNote(note, velocity, std::max(0, channel), 64);
  DeselectAll();
  // Entered at the cursor or on a tablature the grace note keeps sounding for half a second;
  // from the pen on another staff it stops as soon as it is in.
  const bool keepSounding = m_cursorEntryTime >= 0 || tablature;
  return EditInOneStep(InsertName(), [&] {
    const UINT refused = m_layout.InsertGraceNote(detail, time, note, setting.gate, velocity, channel);
    if (refused || !keepSounding)
      StopPreviewNotes();
    else
      StartPreviewTimer();
    return refused;
  });
}

BOOL CStaffEditWnd::ShowChannelInSection(POSITION track, int channel) {
  if (!track || channel < 0 || channel > 15) return FALSE;
  {
    CDocAccess read(m_pDoc);
    if (!read.IsOpen()) return FALSE;
    _MPTRACKINFO t{};
    if (!m_pDoc->GetTrack(track, &t, 0)) return FALSE;
    CoTaskMemFree(t.name);
    if (t.attach) t.attach->Release();
    if (t.channel <= 15) return FALSE;
  }
  m_sectionChannel = channel;
  if (CMPStaffPropPage* page = PageOf(this)) page->SetInputChannel(channel);
  return TRUE;
}

void CStaffEditWnd::PlayPreviewNote(int note, int velocity, int channel, int release) {
  const POSITION track = GetRowTrack(m_layout.m_curRow);
  if (!track) return;
  tagMPEVENT e{};
  e.kind = MPEVENT_NOTE;
  e.format = static_cast<_MPTIME_FORMAT>(MPTIME_TICKS);
  e.track = track;
  e.channel = static_cast<DWORD>(std::clamp(channel, 0, 15));
  {
    CDocAccess read(m_pDoc);
    if (!read.IsOpen()) return;
    _MPTRACKINFO t{};
    if (!m_pDoc->GetTrack(track, &t, 0)) return;
    CoTaskMemFree(t.name);
    if (t.attach) t.attach->Release();
    e.port = t.port;
    if (t.channel <= 15) e.channel = t.channel;
  }
  e.bytes[0] = static_cast<BYTE>(std::clamp(note, 0, 127));
  e.bytes[1] = static_cast<BYTE>(std::clamp(velocity, 1, 127));
  e.bytes[2] = static_cast<BYTE>(std::clamp(release, 0, 127));
  m_pDoc->CallHostObject(&e, 1);
  m_previewNotes.push_back(e);
}

void CStaffEditWnd::StopPreviewNotes() {
  for (tagMPEVENT& e : m_previewNotes) {
    e.bytes[1] = 0;
    if (m_pDoc) m_pDoc->CallHostObject(&e, 1);
  }
  m_previewNotes.clear();
}

void CStaffEditWnd::StartPreviewTimer() {
  if (m_previewNotes.empty() || !GetSafeHwnd()) return StopPreviewNotes();
  m_previewTimer = SetTimer(kPreviewTimer, 500, nullptr);
}

void CStaffEditWnd::OnTimer(UINT_PTR id) {
  if (id == kPreviewTimer && m_previewTimer) {
    KillTimer(m_previewTimer);
    m_previewTimer = 0;
    StopPreviewNotes();
  }
  CCaretRollWnd::OnTimer(id);
}

BOOL CStaffEditWnd::CanSelect(int mode, int time, BOOL marks) {
  CDocAccess read(m_pDoc);
  return read.IsOpen() && m_layout.CanSelect(mode, time, marks != FALSE);
}

void CStaffEditWnd::SelectByMode(int mode, int time) {
  m_layout.SelectNotes(mode, time);
  InvalidatePane();
}

void CStaffEditWnd::InvertSelection() {
  m_layout.InvertSelection();
  InvalidatePane();
}

void CStaffEditWnd::MoveSelection(int dx, int dy) {
  const int ticks = dx * std::max(1, GetGridTicks(m_cursorTime));
  const int pitch = dy ? CStaffLayout::NaturalNoteOfStep(m_cursorRow + dy) - CStaffLayout::NaturalNoteOfStep(m_cursorRow) : 0;
  // The partial repeats take the moved notes, in the move's step.
  EditInOneStep(ChangeName(), [&] { return m_layout.MoveSelectedNotes(ticks, dy, false, pitch) ? 0u : kNoEdit; });
}

BOOL CStaffEditWnd::GetStaveRange(int* first, int* last, BOOL* twoStep) {
  const CStaffSetting* s = GetRowSetting(m_layout.m_curRow);
  if (!s || (s->StaffKind() != 2 && s->StaffKind() != 3)) return FALSE;
  const std::vector<CStaffLayout::Stave> staves = m_layout.StaveTops(*s, m_layout.StaffTop(m_layout.m_curRow) - m_originY);
  if (s->StaffKind() == 3) {
    if (staves.size() < 2) return FALSE;
    *first = CursorRowAtY(staves[1].top);
    *last = *first + 2 * (std::max(1, staves[1].lines) - 1);
    *twoStep = TRUE;
    return TRUE;
  }
  if (staves.empty()) return FALSE;
  const size_t stave = std::min<size_t>(static_cast<size_t>(std::clamp(m_layout.m_curStave, 0, 2)), staves.size() - 1);
  const int top = CursorRowAtY(staves[stave].top);
  *first = std::max(0, top - 4);
  *last = std::min(74, top + 10);
  *twoStep = FALSE;
  return TRUE;
}

int CStaffEditWnd::CursorRowAtY(int y) {
  const int ls = std::max(2, m_layout.LineSpace()), row = std::max(0, m_layout.m_curRow);
  const int from = m_layout.StaffTop(row) - 15 * ls - m_originY;
  return ((y - from) * 2 + ls / 2) / ls - 1;
}

int CStaffEditWnd::SelectAtCursor(int row, BOOL forward, const std::function<int(int)>& test) {
  const int cur = m_layout.m_curRow;
  if (cur < 0 || cur >= GetRowCount()) return -1;
  CStaffLine* line = m_layout.m_rows[static_cast<size_t>(cur)].line.get();
  const POSITION track = m_layout.m_rows[static_cast<size_t>(cur)].track;
  if (!line) return -1;
  // test: 1 takes the time, 0 passes it over, -1 ends the measure's walk.
  const CSymHead* head = nullptr;
  for (auto& bar : line->m_bars) {
    if (!bar.built || head) continue;
    std::vector<const CSymHead*> heads(bar.built->Work().begin(), bar.built->Work().end());
    std::stable_sort(heads.begin(), heads.end(), [](const CSymHead* a, const CSymHead* b) { return a->m_absTime < b->m_absTime; });
    if (!forward) std::reverse(heads.begin(), heads.end());
    for (const CSymHead* h : heads) {
      if (h->m_rect.IsRectEmpty()) continue;
      const int verdict = test(h->m_absTime);
      if (verdict < 0) break;
      if (verdict > 0 && h->m_stave == m_layout.m_curStave && CursorRowAtY(h->m_rect.CenterPoint().y) == row) {
        head = h;
        break;
      }
    }
  }
  const CMark* mark = nullptr;
  if (!head) {
    std::vector<const CMark*> marks;
    for (POSITION p = line->m_marks.m_marks.GetHeadPosition(); p;)
      marks.push_back(static_cast<const CMark*>(line->m_marks.m_marks.GetNext(p)));
    if (!forward) std::reverse(marks.begin(), marks.end());
    for (const CMark* m : marks) {
      if (m->m_rect.IsRectEmpty() || (m->m_placement != 5 && m->m_placement != 6)) continue;
      const int verdict = test(m->m_anchorTime);
      if (verdict < 0) break;
      if (verdict > 0 && CursorRowAtY(m->m_rect.CenterPoint().y) == row) {
        mark = m;
        break;
      }
    }
  }
  if (!head && !mark) return -1;
  StopPreviewNotes();
  const int time = head ? head->m_absTime : mark->m_anchorTime;
  const POSITION block = head ? head->m_block : m_layout.MarkItemOf(track, *mark).block;
  CDocAccess read(m_pDoc);
  if (!read.IsOpen()) return time;
  if (!zep::staff::PlainBlock(m_layout.m_doc, track, block)) {
    // A note of a link block is not taken: its block becomes the current one.
    MakeBlockCurrent(cur, track, block);
    return time;
  }
  int channel = -1;
  if (head) {
    const CStaffLayout::ScoreNoteRef score = CStaffLayout::ScoreNoteOf(*head);
    if (head->m_event) {
      {
        CDocEdit edit(m_pDoc, "");
        POSITION event = head->m_event;
        if (edit.IsOpen()) m_pDoc->MarkEvent(track, block, &event);
      }
      tagMPEVENT e{};
      if (m_pDoc->GetEventEx(track, block, head->m_event, &e, 0x203F0FFF)) {
        channel = static_cast<int>(e.channel);
        if (e.kind == MPEVENT_NOTE) PlayPreviewNote(e.bytes[0], e.bytes[1], channel, e.bytes[2] ? e.bytes[2] : 64);
        else if (IsTaggedDataEvent(e) && e.data && e.length > 3) PlayPreviewNote(e.data[1], e.data[2], channel, e.data[3]);
      }
      ClearEventRecord(&e);
    } else if (score.art >= 0) {
      m_layout.SelectScoreNote(score);
      SCOREITEMRECORD item{};
      if (m_layout.m_doc->GetScoreItem(score.art, score.index, &item)) {
        channel = static_cast<int>(item.channel);
        PlayPreviewNote(CStaffLayout::SoundingPitch(item), item.velocity, channel, 64);
      }
    }
    if (!m_previewNotes.empty()) StartPreviewTimer();
  } else {
    const CStaffLayout::MarkItem item = CStaffLayout::MarkItemOf(track, *mark);
    m_layout.SelectMark(item, true);
    SCOREMARKRECORD r{};
    if (item.markClass == 5 && m_layout.m_doc->GetScoreMark(item.art, item.index, &r)) channel = static_cast<int>(r.channel);
    CoTaskMemFree(r.text);
  }
  if (block != m_layout.m_curBlock) MakeBlockCurrent(cur, track, block);
  if (channel >= 0) ShowChannelInSection(track, channel);
  InvalidatePane(FALSE);
  return time;
}

int CStaffEditWnd::SelectAtCursorInRange(int time, int row, BOOL forward, BOOL exact) {
  const int c = m_cursorTime;
  const int found = SelectAtCursor(row, forward, [&](int t) {
    if (exact) return t == time ? 1 : t > time ? -1 : 0;
    if (forward) return t > time ? -1 : t > c ? 1 : 0;
    return t < time ? -1 : t < c ? 1 : 0;
  });
  return found < 0 ? time : found;
}

void CStaffEditWnd::SelectAtCursorTime(int row) {
  const int c = m_cursorTime;
  SelectAtCursor(row, TRUE, [&](int t) { return t == c ? 1 : 0; });
}

void CStaffEditWnd::MoveSelectionWithCursor(int oldTime, int oldRow) {
  const int ticks = m_cursorTime - oldTime, steps = m_cursorRow - oldRow;
  if (!ticks && !steps) return;
  // The marks' pitch as far as their natural notes of the rows differ.
  const int pitch = steps ? CStaffLayout::NaturalNoteOfStep(m_cursorRow) - CStaffLayout::NaturalNoteOfStep(oldRow) : 0;
  m_layout.m_scrollX = m_originX;
  m_layout.m_scrollY = m_originY;
  if (EditInOneStep(ChangeName(), [&] {
        CDocAccess read(m_pDoc);
        const BOOL notes = m_layout.MoveSelectedNotes(ticks, steps, false, pitch);
        // The conductor's selected marks move with the notes already.
        const BOOL marks = !m_layout.m_markItems.empty() && m_layout.MoveSelectedMarks(ticks, pitch, false);
        return notes || marks ? 0u : kNoEdit;
      }))
    Relayout();
}

void CStaffEditWnd::ExtendRangeToCursor(int oldTime, int oldRow) {
  const int ls = m_layout.LineSpace();
  auto pointOf = [&](int time, int row) {
    const int y = m_layout.StaffTop(std::max(0, m_layout.m_curRow)) - 15 * ls + (ls / 2) * (row + 1);
    return CPoint(m_layout.TimeToX(time), y);
  };
  // The band runs from where it was started to the cursor, in layout pixels.
  const CPoint now = pointOf(m_cursorTime, m_cursorRow);
  if (m_range.left == -1) m_anchor = pointOf(oldTime, oldRow);
  m_range.SetRect(std::min<int>(m_anchor.x, now.x), std::min<int>(m_anchor.y, now.y), std::max<int>(m_anchor.x, now.x),
                  std::max<int>(m_anchor.y, now.y));
  if (m_range.Width() > 0 && m_range.Height() > 0) {
    m_layout.m_scrollX = m_originX;
    m_layout.m_scrollY = m_originY;
    CDocAccess read(m_pDoc);
    if (read.IsOpen())
      m_layout.SelectRange(m_layout.XToTime(m_range.left), m_layout.XToTime(m_range.right), m_range.top, m_range.bottom);
  }
  ShowPointerStatus(now.x - m_originX, now.y - m_originY, FALSE);
  InvalidatePane(FALSE);
}

void CStaffEditWnd::GetCursorPoint(CPoint* out) {
  *out = CursorCentre();
  out->y -= GetRowHeight() / 2;
}

CPoint CStaffEditWnd::CursorCentre() {
  const int ls = m_layout.LineSpace();
  const int row = std::max(0, m_layout.m_curRow);
  return CPoint(TimeToX(m_cursorTime) - m_originX,
                m_layout.StaffTop(row) - 15 * ls + (ls / 2) * (m_cursorRow + 1) - m_originY);
}

void CStaffEditWnd::ResetCursorRow() {
  const CStaffSetting* s = GetRowSetting(m_layout.m_curRow);
  int row = 39;
  if (s) {
    const std::vector<CStaffLayout::Stave> staves =
        m_layout.StaveTops(*s, m_layout.StaffTop(m_layout.m_curRow) - m_originY);
    if (s->StaffKind() == kTablatureStaff) {
      if (staves.size() >= 2) row = CursorRowAtY(staves[1].top);
    } else if (!staves.empty()) {
      const size_t stave = std::min<size_t>(static_cast<size_t>(std::clamp(m_layout.m_curStave, 0, 2)), staves.size() - 1);
      row = CursorRowAtY(staves[stave].top) + 10;
    }
  }
  m_cursorRow = std::clamp(row, 0, 74);
  if (m_caretShown) CreateCursorCaret();
}

BOOL CStaffEditWnd::InsertNoteAtCursor(int length, BOOL) {
  // The palette's tool goes in at the cursor as a press of the pen at its middle would put it,
  // at the cursor's time.
  StopPreviewNotes();
  const StaffNoteSetting tool = PaletteNoteSetting(nullptr);
  const CPoint at = CursorCentre();
  DeselectAll();
  InvalidatePane(FALSE);
  if (RefuseLinkBlock()) {
    InvalidatePane();
    return FALSE;
  }
  if (m_layout.m_curRow < 0) return Told(IDS_SELECT_TRACK);
  m_layout.m_scrollX = m_originX;
  m_layout.m_scrollY = m_originY;
  // On a note there: a note command acts on it; a note, a grace note or a tuplet on a
  // tablature picks the note's fret instead.
  const CStaffSetting* setting = GetRowSetting(m_layout.m_curRow);
  const bool tablature = setting && setting->StaffKind() == kTablatureStaff;
  const bool noteTool = tool.kind == 0 || tool.kind == 1 || (tool.kind == 4 && tool.subKind == 3);
  std::unique_ptr<CRollHit> hit(HitTest(0, at.x, at.y));
  if (!hit && tablature && m_layout.m_rows[static_cast<size_t>(m_layout.m_curRow)].line) {
    // A tablature's note is at the cursor when it starts at the cursor's time on the string
    // there, its fret written on that string's line.
    CDocAccess read(m_pDoc);
    const int string = m_layout.TabStringAtY(at.y);
    for (auto& bar : m_layout.m_rows[static_cast<size_t>(m_layout.m_curRow)].line->m_bars)
      if (bar.built && read.IsOpen() && !hit)
        for (const CSymHead* head : bar.built->Work()) {
          int on = -1, fret = 0;
          if (head->m_absTime == m_cursorTime &&
              m_layout.FretOfNote(head->m_block, head->m_event, CStaffLayout::ScoreNoteOf(*head), &on, &fret) &&
              on == string) {
            const CPoint centre = head->m_rect.CenterPoint();
            hit.reset(HitTest(0, centre.x, centre.y));
            break;
          }
        }
  }
  if (auto* h = dynamic_cast<StaffHit*>(hit.get())) {
    SelectEvent(&h->id, 0);
    if (tool.kind == 3) {
      ApplyNoteCommand(tool);
      return TRUE;
    }
    if (noteTool && tablature) {
      if (!ChangeFretOfHitNote(h->id.block, h->id.event, at.x, at.y, h->score)) return FALSE;
      Relayout();
      return TRUE;
    }
  }
  // On a staff split by channel the section shows the cursor's stave's channel.
  if (!tablature) ShowCurrentChannel(m_layout.StaveChannel());
  // A mark that spans reaches a measure on.
  int end = m_cursorTime;
  if (tool.kind == 2 && !IsTextMark(tool.detail)) {
    int measure = 1, beat = 1;
    UINT tick = 0;
    int64_t later = 0;
    CDocAccess read(m_pDoc);
    if (!read.IsOpen() || !m_pDoc->TicksToPosition(m_cursorTime, &measure, &beat, &tick, MPTIME_TICKS, 0) ||
        !m_pDoc->PositionToTicks(measure + 1, beat, tick, &later, MPTIME_TICKS, 0))
      return FALSE;
    end = static_cast<int>(later);
  }
  m_cursorEntryTime = m_cursorTime;
  m_cursorEntryEnd = end;
  BOOL entered = FALSE;
  switch (tool.kind) {
    case 0: entered = EnterNote(at, m_cursorTime, length, tool); break;
    case 1: entered = EnterGraceNote(tool.detail, at); break;
    case 2: entered = EnterPaletteMark(tool.detail, at, at, FALSE); break;
    case 4: entered = tool.subKind == 3 && EnterTuplet(at.x, at.y); break;
    case 6: entered = EnterPercussionNote(tool.detail, at); break;
    case 7: entered = EnterConductorMark(tool.detail, at); break;
    default: break;
  }
  m_cursorEntryTime = m_cursorEntryEnd = -1;
  return entered;
}

COleDataSource* CStaffEditWnd::CreateDragSource(CRollHit* hit) {
  int anchor = -1, anchorTime = -1;
  m_layout.m_dragReference = MPOBJECTID{};
  m_layout.m_dragReferenceArt = -1;
  if (auto* h = dynamic_cast<StaffHit*>(hit)) {
    // A drag from a note that is not selected takes that note alone.
    BOOL selected = FALSE;
    {
      CDocAccess read(m_pDoc);
      selected = read.IsOpen() && (h->id.event ? m_pDoc->IsEventSelected(h->id.track, h->id.block, h->id.event)
                                               : m_layout.IsScoreNoteSelected(h->score));
    }
    if (!selected) {
      m_hitScoreNote = h->score;
      SelectEvent(&h->id, 0);
    }
    const int row = m_layout.RowAtY(h->y);
    if (row >= 0) m_layout.m_curRow = row;
    m_layout.m_scrollX = m_originX;
    m_layout.m_scrollY = m_originY;
    m_dragTime = SnapToGrid(XToTime(std::max(0, h->x + m_originX)));
    m_dragStep = m_layout.StepAtPoint(h->x, h->y, false);
    m_grabOffsetY = 0;
    m_dragGrace = false;
    CSymHead* head = IsCurrentTool(0) || IsCurrentTool(1) ? m_layout.HeadAt(h->x, h->y) : nullptr;
    m_dragAxis = head ? CStaffLayout::NoteZoneOf(head->m_rect, h->x) : 0;
    // The selection's ghosts follow the drag, and the pressed note sounds.
    CStaffLayout::Ghost& g = m_layout.m_ghost;
    g = CStaffLayout::Ghost{};
    g.mode = 4;
    g.press = g.at = CPoint(h->x, h->y);
    g.zone = m_dragAxis;
    if (head) {
      // The drag's steps are counted from the head's middle (a grace note's small head's), so
      // that the pressed part of the head makes no difference.
      m_dragGrace = head->AsGrace() != nullptr;
      const int middle = m_dragGrace ? head->m_rect.Height() / 2 : m_layout.LineSpace() / 2;
      g.anchor = CPoint(head->m_rect.CenterPoint().x, head->m_rect.top + middle);
      m_grabOffsetY = h->y - g.anchor.y;
      m_dragStep = m_layout.StepAtPoint(h->x, g.anchor.y, false);
      StopPreviewNotes();
      m_pointerPitch = anchor = head->m_noteNumber;
      anchorTime = head->m_absTime;
      // A note dragged in time goes to the grid time of the drop: the distance is taken from
      // the note's own time, not from the grid time of the press.
      m_dragTime = anchorTime;
      m_layout.m_dragReference = h->id;
      m_layout.m_dragReferenceArt = h->score.art;
      PlayPreviewNote(m_pointerPitch, m_penVelocity, 0, 64);
    }
  }
  COleDataSource* source = nullptr;
  {
    CDocAccess read(m_pDoc);
    // A drag from a note carries its key: a copy dropped elsewhere moves by the keys between.
    m_layout.m_dragAnchorPitch = anchor;
    m_layout.m_dragAnchorTime = anchorTime;
    const int bandFrom = m_range.left != -1 ? m_layout.XToTime(m_range.left) : -1;
    IStorage* root = read.IsOpen() ? m_layout.CopySelection(bandFrom) : nullptr;
    source = root ? m_format.CreateDataSource(root) : nullptr;
  }
  // No drag without a source: its ghost and its sound go at once.
  if (!source && m_layout.m_ghost.mode == 4) SetDragSource(0);
  return source;
}

DROPEFFECT CStaffEditWnd::OnDragEnter(COleDataObject* data, DWORD keyState, int x, int y) {
  // Data the pane takes shows the pen's note ghost under the pointer, which sounds nothing.
  if (CanAcceptData(data) && m_layout.m_ghost.mode == 0) {
    m_layout.m_ghost = CStaffLayout::Ghost{};
    m_layout.m_ghost.mode = 1;
    if (CMPStaffPropPage* page = PageOf(this)) {
      const StaffInputSetting input = page->GetPaletteInputSetting();
      m_layout.m_ghost.noteValue = input.note;
      m_layout.m_ghost.dotted = input.dot != 0;
    }
    m_ghostSounds = 0;
    m_dropGhost = true;
  }
  return OnDragOver(data, keyState, x, y);
}

DROPEFFECT CStaffEditWnd::OnDragOver(COleDataObject* data, DWORD keyState, int x, int y) {
  if (m_dragSource && (m_layout.m_ghost.mode == 4 || (m_copyDrag && m_layout.m_ghost.mode == 5))) {
    m_layout.m_ghost.copy = m_copyDrag || (keyState & MK_CONTROL) != 0;
    MoveGhost(CPoint(x, y));
  }
  if (!CanAcceptData(data)) return DROPEFFECT_NONE;
  // Near an edge the pane scrolls, elsewhere the drop ghost follows (the pane's own drag moved
  // its ghost above).
  DragAutoScroll(data, x, y);
  return m_dragSource && !m_copyDrag && !(keyState & MK_CONTROL) ? DROPEFFECT_MOVE : DROPEFFECT_COPY;
}

void CStaffEditWnd::ShowDragFeedback(COleDataObject*, int x, int y) {
  if (!m_dropGhost) return;
  m_layout.m_scrollX = m_originX;
  m_layout.m_scrollY = m_originY;
  MoveGhost(CPoint(x, y));
}

void CStaffEditWnd::OnDragLeave() {
  CCaretRollWnd::OnDragLeave();
  if (m_layout.m_ghost.mode == 4 || (m_copyDrag && m_layout.m_ghost.mode == 5)) MoveGhost(CPoint(-1, -1));
  EndDropGhost();
}

void CStaffEditWnd::EndDropGhost() {
  if (!m_dropGhost) return;
  m_dropGhost = false;
  StopPreviewNotes();
  m_layout.m_ghost = CStaffLayout::Ghost{};
  m_pointerPitch = -1;
  if (GetSafeHwnd()) InvalidatePane(FALSE);
}

void CStaffEditWnd::SetDragSource(int flag) {
  CCaretRollWnd::SetDragSource(flag);
  if (flag) return;
  m_layout.m_dragAnchorPitch = m_layout.m_dragAnchorTime = m_layout.m_dragReferenceArt = -1;
  m_layout.m_dragReference = MPOBJECTID{};
  const bool carried = m_layout.m_ghost.mode == 4 || (m_copyDrag && m_layout.m_ghost.mode == 5);
  m_copyDrag = false;
  if (!carried) return;
  m_layout.m_ghost = CStaffLayout::Ghost{};
  m_pointerPitch = -1;
  StopPreviewNotes();
  if (GetSafeHwnd()) InvalidatePane(FALSE);
}

BOOL CStaffEditWnd::CanAcceptData(COleDataObject* data) {
  if (m_layout.m_rows.empty() || !data || !data->IsDataAvailable(m_format.m_format)) return FALSE;
  IStorage* storage = m_format.GetStorage(data);
  if (!storage) return FALSE;
  // The score data's stream of one of the shown staffs, else another editor's events; the
  // conductor track's events alone only from this pane's own drag.
  if (m_layout.HoldsScoreStreamOfAStaff(storage)) return TRUE;
  if (CEventTransform(m_pDoc).LoadFromStorage(storage, 1)) return TRUE;
  return m_dragSource && CCondTrackTransform(m_pDoc).LoadFromStorage(storage, 1);
}

int CStaffEditWnd::GetPasteTime() {
  m_contextPoint.x = -1;
  return std::max(0, m_cursorTime);
}

int CStaffEditWnd::PanePaste(COleDataObject* data) {
  // A paste takes whatever the clipboard's storage holds, the conductor's events alone too.
  if (m_layout.m_curRow < 0 || !data || !data->IsDataAvailable(m_format.m_format)) return 0;
  const int at = GetPasteTime();
  return EditInOneStep(UndoNameOf(ID_EDIT_PASTE, "Paste"), [&] {
    DeselectAll();
    return m_layout.PasteStorage(m_format.GetStorage(data), at);
  });
}

BOOL CStaffEditWnd::OnDrop(COleDataObject* data, DROPEFFECT effect, int x, int y) {
  OnDragLeave();
  if (!CanAcceptData(data)) return FALSE;
  m_layout.m_scrollX = m_originX;
  m_layout.m_scrollY = m_originY;
  if (m_dragSource && !m_copyDrag && effect == DROPEFFECT_MOVE) {
    // Notes of this pane moved: by the grid time (a grace note's own time) and the staff steps
    // between the pressed head and the drop.
    const int dropTime = XToTime(std::max(0, x + m_originX));
    const int ticks = m_dragAxis == 2 ? 0 : (m_dragGrace ? dropTime : SnapToGrid(dropTime)) - m_dragTime;
    const int steps = m_dragAxis == 1 ? 0 : m_layout.StepAtPoint(x, y - m_grabOffsetY, false) - m_dragStep;
    // The selected marks go along, by the natural notes the steps cross.
    const int pitch =
        steps ? CStaffLayout::NaturalNoteOfStep(m_dragStep + steps) - CStaffLayout::NaturalNoteOfStep(m_dragStep) : 0;
    // With Alt held a note moved to another string keeps its pitch.
    return EditInOneStep(ChangeName(), [&] {
      const BOOL notes = m_layout.MoveSelectedNotes(ticks, steps, (GetKeyState(VK_MENU) & 0x8000) != 0, pitch);
      const BOOL marks = !m_layout.m_markItems.empty() && m_layout.MoveSelectedMarks(ticks, pitch, false);
      if (!notes && !marks) return kNoEdit;
      // The caret follows to the grid time of the drop (a grace note's time) and the step the
      // pressed head reached.
      MoveCaretTo(CPoint(x, y - m_grabOffsetY), !m_dragGrace);
      return 0u;
    });
  }
  const int row = m_layout.RowAtY(y);
  if (row >= 0) m_layout.m_curRow = row;
  return DropData(data, x, y);
}

BOOL CStaffEditWnd::DropData(COleDataObject* data, int x, int y) {
  // The key under the pointer: on a percussion staff the group's note there, none on a tablature.
  int key = -1;
  {
    CDocAccess read(m_pDoc);
    const CStaffSetting* setting = GetRowSetting(m_layout.m_curRow);
    const int kind = setting ? setting->StaffKind() : 0;
    if (kind == kPercussionStaff) {
      key = m_layout.PercussionNoteAtPoint(x, y);
      if (key < 0) return Told(IDS_NOT_IN_PERCUSSION_GROUP);
    } else if (kind != kTablatureStaff) {
      key = std::clamp(m_layout.PitchAtPointInKey(x, y), 0, 127);
    }
  }
  IStorage* storage = m_format.GetStorage(data);
  const int pointer = SnapToGrid(XToTime(std::max(0, x + m_originX)));
  // The score data's streams of this pane's drag put the dragged note at the pointer's key; the
  // conductor's events stay where they are. Another editor's events come by their header: the
  // note it was dragged from (its key and how far into it the drag began) goes under the
  // pointer, the others around it.
  int grab = 0, anchorKey = 0;
  if (storage) CEventTransform(m_pDoc).ReadHeader(storage, &grab, &anchorKey);
  CStaffLayout::EventDrop drop;
  drop.time = SnapToGrid(XToTime(std::max(0, x + m_originX)) - grab);
  drop.keys = key >= 0 ? key - anchorKey : 0;
  const int streamKey = m_dragSource && m_layout.m_dragAnchorPitch >= 0 ? key : -1;
  return EditInOneStep(UndoNameOf(ID_EDIT_COPY, "Copy"),
                       [&] { return m_layout.PasteStorage(storage, pointer, false, streamKey, &drop); });
}

// ---------------------------------------------------------------- the pointer

void CStaffEditWnd::ShowPointerStatus(int x, int y, BOOL snap) {
  m_layout.m_scrollX = m_originX;
  m_layout.m_scrollY = m_originY;
  int time = XToTime(std::max(0, x + m_originX));
  if (snap) time = SnapToGrid(time);
  CMPStaffPropPage* page = PageOf(this);
  {
    CDocAccess read(m_pDoc);
    if (!read.IsOpen()) return;
    m_layout.PointerStatus(time, x, y, page ? page->m_middleCIsC3 : TRUE, &m_statusPosition, &m_statusPitch);
  }
  if (!page || !page->m_statusBar.GetSafeHwnd()) return;
  page->m_statusBar.SetPaneText(1, m_statusPosition);
  if (!m_statusPitch.IsEmpty()) page->m_statusBar.SetPaneText(2, m_statusPitch);
}

void CStaffEditWnd::HitTestPointer(int x, int y) {
  m_pointer = m_layout.HitTestPointer(x, y, IsCurrentTool(0) || IsCurrentTool(1));
  // The mark pointed at last is the one Change Text works on.
  m_hasHitMark = !m_pointer.head && m_layout.MarkAtPoint(x, y, &m_hitMark);
  // Only the zones are kept: the next layout frees the measures the symbols belong to.
  m_pointer.head = nullptr;
  m_pointer.mark = nullptr;
  m_pointer.master = nullptr;
  if (m_pointer.cursor) ::SetCursor(::LoadCursor(nullptr, m_pointer.cursor));
}

void CStaffEditWnd::OnMouseMove(UINT flags, CPoint point) {
  ShowPointerStatus(point.x, point.y, FALSE);
  CCaretRollWnd::OnMouseMove(flags, point);
  HitTestPointer(point.x, point.y);
}

BOOL CStaffEditWnd::OnSetCursor(CWnd* pWnd, UINT hitTest, UINT message) {
  // Over a head or a mark the cursor tells what a press does there; elsewhere the tool's.
  if (hitTest == HTCLIENT && m_pointer.cursor) {
    ::SetCursor(::LoadCursor(nullptr, m_pointer.cursor));
    return TRUE;
  }
  return CCaretRollWnd::OnSetCursor(pWnd, hitTest, message);
}

// ---------------------------------------------------------------- context menu and commands



void CStaffEditWnd::OnContextMenu(CWnd*, CPoint pos) {
  CPoint point = pos;
  ScreenToClient(&point);
  // From the keyboard the menu opens at the first beat.
  if (point.x < 0 || pos.x == -1) {
    point = CPoint(kPaneMeasureGap, std::max<LONG>(0, point.y));
    pos = point;
    ClientToScreen(&pos);
  }
  const int grid = std::max(1, CStaffLayout::GridTicks(m_layout.m_grid, m_layout.m_tpq, 2));
  const int time = m_layout.XToTime(point.x + m_layout.m_scrollX);
  m_contextPoint = CPoint(m_layout.CalcTimeX(time / grid * grid) - m_layout.m_scrollX, point.y);
  m_contextHead = point;
  if (CMPStaffPropPage* page = PageOf(this)) page->ShowContextMenu(IDR_CONTEXT_MENU, IDR_STAFF_TOOLBAR, this, pos);
}

int CStaffEditWnd::CommandMeasure() {
  int time = 0;
  if (m_contextPoint.x == -1) m_pDoc->GetCurrentTime(&time);
  else time = m_layout.XToTime(m_contextPoint.x + m_layout.m_scrollX);
  int measure = 1, beat = 1;
  UINT tick = 0;
  if (!m_pDoc->TicksToPosition(std::max(0, time), &measure, &beat, &tick, MPTIME_TICKS, 0)) measure = 1;
  return std::max(1, measure);
}

bool CStaffEditWnd::FindPropertyNote(PropertyNote* out) {
  CDocAccess read(m_pDoc);
  if (!read.IsOpen()) return false;
  if (m_contextHead.x >= 0)
    if (const CSymHead* h = m_layout.HeadAt(m_contextHead.x, m_contextHead.y); h && h->m_block) {
      *out = {h->m_track, h->m_block, h->m_event, h->m_scoreIndex >= 0 ? h->m_scoreOwner : -1, h->m_scoreIndex};
      if (out->event || out->entry != -1) return true;
    }
  const POSITION current = m_layout.m_curRow >= 0 && m_layout.m_curRow < static_cast<int>(m_layout.m_rows.size())
                               ? m_layout.m_rows[static_cast<size_t>(m_layout.m_curRow)].track
                               : nullptr;
  PropertyNote other;
  auto* doc = static_cast<CStaffDoc*>(m_pDoc);
  bool onCurrent = false;
  ForEachSelectedBlock(doc, [&](POSITION track, POSITION block, const std::vector<POSITION>& events) {
    for (POSITION event : events) {
      tagMPEVENT e{};
      const bool note = doc->GetEvent(track, block, event, &e, MPFILTER_ALLKINDS) &&
                        (e.kind == MPEVENT_NOTE || IsTaggedDataEvent(e));
      CEventTransform::ClearEventRecord(e);
      if (!note) continue;
      const PropertyNote found{track, block, event, -1, -1};
      if (track == current) {
        *out = found;
        onCurrent = true;
        return false;
      }
      if (!other.event) other = found;
    }
    return true;
  });
  if (onCurrent) return true;
  // The score data's own notes that the pane holds selected, the current track's first.
  for (const CStaffLayout::ScoreNoteRef& n : m_layout.m_scoreNotes)
    if (n.track == current || (!other.event && other.entry < 0)) {
      other = {n.track, n.block, nullptr, n.art, n.index};
      if (n.track == current) break;
    }
  *out = other;
  return other.event != nullptr || other.entry >= 0;
}

void CStaffEditWnd::OpenNoteProperties() {
  PropertyNote note;
  const bool found = FindPropertyNote(&note);
  m_contextPoint.x = m_contextHead.x = -1;
  if (!found) return;
  CNotePropPage page(static_cast<CStaffDoc*>(m_pDoc), note.track, note.block, note.event, note.entry, note.index);
  if (CMPStaffPropPage* owner = PageOf(this)) page.m_middleCIsC3 = owner->m_middleCIsC3;
  StaffCurrentNote current{note.entry, note.index};
  page.m_current = &current;
  CString caption;
  caption.LoadString(IDS_NOTE_PROPERTIES);
  CPropertySheet sheet(caption, this);
  sheet.AddPage(&page);
  sheet.DoModal();
  m_needBuild = TRUE;
  InvalidatePane();
}

int CStaffEditWnd::PercussionNoteOf(const PropertyNote& note) {
  const CStaffSetting* setting = GetRowSetting(m_layout.m_curRow);
  if (!setting || setting->StaffKind() != 2 || (!note.event && note.entry < 0) ||
      note.track != GetRowTrack(m_layout.m_curRow))
    return -1;
  CDocAccess read(m_pDoc);
  tagMPEVENT e{};
  int pitch = -1;
  SCOREITEMRECORD item{};
  if (!read.IsOpen()) return -1;
  if (!note.event) {
    // A note of the score data of no event of its own: its sounding pitch.
    if (static_cast<CStaffDoc*>(m_pDoc)->GetScoreItem(note.entry, note.index, &item))
      pitch = CStaffLayout::SoundingPitch(item);
  } else if (m_pDoc->GetEvent(note.track, note.block, note.event, &e, MPFILTER_ALLKINDS)) {
    if (e.kind == MPEVENT_NOTE) pitch = e.bytes[0];
    else if (IsTaggedDataEvent(e)) pitch = e.data[1];
  }
  CEventTransform::ClearEventRecord(e);
  const CStaffPercNote* drum = pitch >= 0 ? setting->Note(pitch) : nullptr;
  return drum && drum->m_group < kPercGroups ? pitch : -1;
}

void CStaffEditWnd::ChangePercussionNote() {
  PropertyNote note;
  const bool found = FindPropertyNote(&note);
  m_contextPoint.x = m_contextHead.x = -1;
  const int pitch = found ? PercussionNoteOf(note) : -1;
  CStaffSetting* setting = GetRowSetting(m_layout.m_curRow);
  if (pitch < 0 || !setting) return;
  CPercNoteChangeDlg dialog(this);
  dialog.m_groups = &setting->m_groups;
  dialog.m_notes = &setting->m_notes;
  dialog.m_nNote = pitch;
  if (dialog.DoModal() != IDOK || dialog.m_nNote < 0 || dialog.m_nNote > 127) return;
  const size_t row = static_cast<size_t>(m_layout.m_curRow);
  // The partial repeats take the changed drum notes, in the change's step.
  EditInOneStep(ChangeName(), [&] {
    if (!m_pDoc->IsEditOpen()) return kNoEdit;
    // The note the command was asked on changes even when it is not selected.
    if (note.event) {
      if (!m_pDoc->IsEventSelected(note.track, note.block, note.event)) {
        POSITION event = note.event;
        m_pDoc->MarkEvent(note.track, note.block, &event);
      }
    } else {
      m_layout.SelectScoreNote({note.track, note.block, note.entry, note.index});
    }
    const BOOL changed = m_layout.ChangeSelectedPercussionNotes(row, dialog.m_nNote);
    DeselectAll();
    InvalidatePane();
    return changed ? 0u : kNoEdit;
  });
}

void CStaffEditWnd::OpenKeyTimeDialog() {
  const int measure = CommandMeasure();
  m_contextPoint.x = -1;
  if (m_layout.m_rows.empty()) return;
  const CStaffLayout::KeyTime now = m_layout.KeyTimeAt(measure);
  CKeyTimeSigDlg dialog(this);
  dialog.m_measure = measure;
  dialog.m_numerator = static_cast<BYTE>(now.numerator);
  dialog.m_denominator = now.exponent;
  // The key as the current staff shows it; the one entered goes to the song as it is stored.
  int shown = now.key;
  const int transposition = m_layout.TransposedKey(-1, &shown, false);
  dialog.m_key = shown;
  if (dialog.DoModal() != IDOK) return;
  CStaffLayout::KeyTime entered = m_layout.KeyTimeAt(dialog.m_measure);
  entered.measure = dialog.m_measure;
  entered.numerator = dialog.m_numerator;
  if (dialog.m_denominator >= 0) entered.exponent = dialog.m_denominator;
  if (dialog.m_key >= 0 && (dialog.m_key != shown || dialog.m_measure != measure))
    entered.key = CStaffLayout::TransposeKeyCode(dialog.m_key, -transposition);
  // Measures that a meter change moves are the partial repeats' too, in the change's step.
  if (EditInOneStep(CStaffLayout::KeyTimeEditName(), [&] { return m_layout.WriteKeyTime(entered) ? 0u : kNoEdit; }))
    Relayout();
}

void CStaffEditWnd::OpenClefDialog() {
  const int measure = CommandMeasure();
  m_contextPoint.x = -1;
  if (m_layout.m_curRow < 0 || !m_layout.m_curBlock) return;
  if (m_layout.CurrentBlockIsLink()) {
    Message(IDS_EDIT_LINK_BLOCK);
    return;
  }
  CClefDlg dialog(this);
  dialog.m_measure = std::max(2, measure);
  dialog.m_clef = m_layout.ClefOfCurrentStave(dialog.m_measure);
  if (dialog.DoModal() != IDOK) return;
  EditInOneStep(CStaffLayout::ClefEditName(), [&] { return m_layout.WriteClef(dialog.m_measure, dialog.m_clef); });
}

namespace {
// The Repeat dialog of the staff, the framework's repeat-copy dialog: the range proposed from the
// measures of the selected notes (else of the song position), repeated on the current staff: its
// notes, or with "Insert as a Link Block" its track's blocks in the range as link blocks.
class CStaffRepeatDlg : public CRepeatCopyDlg {
 public:
  CStaffRepeatDlg(CStaffEditWnd* pane, LPCTSTR title) : CRepeatCopyDlg(pane->m_pDoc, title, pane), m_pane(pane) {}
  int RepeatCopy(int start, int end, int insert) override {
    const int times = static_cast<int>(m_repeatCount);
    // A repeated selection is left on the clipboard, as Copy leaves it.
    if (!m_insertAsLink) {
      BOOL selected = FALSE;
      {
        CDocAccess read(m_pane->m_pDoc);
        selected = read.IsOpen() && m_pane->m_layout.SelectionStart(nullptr) != INT32_MAX;
      }
      if (selected)
        if (COleDataSource* source = m_pane->CreateDragSource(nullptr)) source->SetClipboard();
    }
    const UINT refused = m_insertAsLink ? m_pane->m_layout.RepeatRangeAsLinks(start, end, insert, times)
                                        : m_pane->m_layout.RepeatRange(start, end, insert, times);
    if (refused == IDS_BAD_RANGE) {
      m_pane->Tell(refused);
      return 1;
    }
    if (refused) m_pane->Tell(refused);
    return 0;
  }
  CStaffEditWnd* m_pane;
};
}  // namespace

void CStaffEditWnd::OpenRepeatDialog() {
  if (m_layout.m_curRow < 0 || !m_layout.m_curBlock) return;
  if (m_layout.CurrentBlockIsLink()) {
    Message(IDS_EDIT_LINK_BLOCK);
    return;
  }
  int from = 0, to = 0;
  {
    CDocAccess read(m_pDoc);
    if (!read.IsOpen()) return;
    m_layout.ProposedRepeatRange(&from, &to);
  }
  CString title;
  title.LoadString(IDS_REPEAT_EDIT);
  CStaffRepeatDlg dialog(this, title);
  dialog.m_givenStart = from;
  dialog.m_givenEnd = to;
  dialog.DoModal();
  Relayout();
}

StaffNoteSetting CStaffEditWnd::PaletteNoteSetting(int* tupletCode) {
  StaffNoteSetting setting;
  if (tupletCode) *tupletCode = 0;
  CMPStaffPropPage* page = PageOf(this);
  if (!page) return setting;
  setting = page->GetPaletteNoteSetting();
  if (tupletCode && setting.subKind == 2 && setting.detail >= 1 && setting.detail <= 7) {
    int first = 0, second = 0;
    page->GetPalettePair(&first, &second);
    *tupletCode = (second & 0x0F) | (first << 4);
  }
  return setting;
}

void CStaffEditWnd::ChangeToScore() {
  if (m_layout.m_curRow < 0) return;
  if (m_layout.CurrentBlockIsLink()) {
    Message(IDS_EDIT_LINK_BLOCK);
    InvalidatePane();
    return;
  }
  int tuplet = 0;
  const StaffNoteSetting setting = PaletteNoteSetting(&tuplet);
  // The partial repeats take the converted notes, in the conversion's step.
  if (EditInOneStep(UndoNameOf(IDS_CHANGE_TO_SCORE, "Chnage to Music sing"),
                    [&] { return m_layout.ChangeToScore(setting, tuplet) ? 0u : kNoEdit; }))
    Relayout();
}

void CStaffEditWnd::OpenStaffSetting() {
  auto* doc = dynamic_cast<CStaffDoc*>(m_pDoc);
  const CStaffSetting* setting = GetRowSetting(m_layout.m_curRow);
  if (!doc || !setting) return;
  CStaffSettingDlg dialog(this, doc, this);
  dialog.m_track = m_layout.m_curRow;
  dialog.LoadSetting(*setting);
  if (dialog.DoModal() != IDOK) return;
  // The score data's staff notification brings the new setting back to the rows.
  dialog.StoreRecord();
  dialog.SplitIfAsked();
  ResetCursorRow();
}

BOOL CStaffEditWnd::RunEditCommand(UINT id) {
  if ((id >= ID_PALETTE_NOTE_FIRST && id <= ID_PALETTE_NOTE_LAST) ||
      (id >= ID_PALETTE_DYNAMICS_FIRST && id <= ID_PALETTE_DYNAMICS_LAST)) {
    // The palette's note values give the selected notes their length, its dynamics their
    // velocity (the palette has taken the choice already).
    int length = 0, velocity = 0;
    if (id <= ID_PALETTE_NOTE_LAST) {
      const int a = static_cast<int>(id - ID_PALETTE_NOTE_FIRST);
      StaffInputSetting value;
      value.note = static_cast<BYTE>(a / 2 + a % 2);
      value.dot = static_cast<BYTE>(a % 2);
      value.tuplet = 255;
      length = InputLength(value, m_layout.m_tpq);
    } else if (CMPStaffPropPage* page = PageOf(this)) {
      velocity = page->GetPaletteInputSetting().velocityValue;
    }
    if (EditInOneStep(ChangeName(), [&] { return m_layout.SetSelectedLengthVelocity(length, velocity) ? 0 : kNoEdit; }))
      Relayout();
    return TRUE;
  }
  switch (id) {
    case ID_REPEAT: OpenRepeatDialog(); return TRUE;
    case ID_DIRECTION_UP:
    case ID_DIRECTION_UP + 1:
    case ID_DIRECTION_AUTO:
      // Up, down, automatic.
      if (m_layout.SetSelectedDisplay(0, id == ID_DIRECTION_AUTO ? 0 : static_cast<int>(id - ID_DIRECTION_UP) + 1))
        Relayout();
      return TRUE;
    case ID_STAVE_FIRST:
    case ID_STAVE_FIRST + 1:
    case ID_STAVE_FIRST + 2:
    case ID_STAVE_AUTO:
      // A partial repeat mark put on another stave makes its copy there at the update.
      if (EditInOneStep(ChangeName(), [&] {
            return m_layout.SetSelectedDisplay(2, id == ID_STAVE_AUTO ? 0 : static_cast<int>(id - ID_STAVE_FIRST) + 1)
                       ? 0
                       : kNoEdit;
          }))
        Relayout();
      return TRUE;
    case ID_STAFF_SETTING: OpenStaffSetting(); return TRUE;
    case ID_CHANGE_TO_SCORE: ChangeToScore(); return TRUE;
    case ID_SCORE_ARTICULATION: ScoreArticulation(); return TRUE;
    case ID_CHANGE_TEXT: ChangeText(); return TRUE;
    case ID_REDRAW_REPEATS:
      if (m_layout.UpdateRepeatMarks()) Relayout();
      DropRangeAfterRepeats();
      return TRUE;
    case ID_GRACE_BEAM:
      // The partial repeats take the beamed grace notes, in the beam's step.
      if (EditInOneStep(InsertName(), [&] { return m_layout.BeamGraceNotes() ? 0u : kNoEdit; })) Relayout();
      return TRUE;
    case ID_EXPAND_TO_MIDI:
      // Nothing it could take opens no step; the partial repeats take what the expansion made,
      // in its step.
      if (m_layout.m_curRow >= 0 && !HasNoExpandableSelection() && EditInOneStep(UndoNameOf(IDS_EXPAND_TO_MIDI, "Expand to MIDI"), [&] {
            return m_layout.ExpandSelectionToMidi() ? 0u : kNoEdit;
          }))
        Relayout();
      return TRUE;
    case ID_KEY_TIME_SIGNATURE: OpenKeyTimeDialog(); return TRUE;
    case ID_CLEF_SETTING: OpenClefDialog(); return TRUE;
    case ID_NOTE_PROPERTIES: OpenNoteProperties(); return TRUE;
    case ID_CHANGE_PERCUSSION: ChangePercussionNote(); return TRUE;
    case ID_INSERT_SAME:
    case ID_INSERT_SAME_MOVE: InsertSameNote(); return TRUE;
    case ID_SEMITONE_UP:
    case ID_SEMITONE_DOWN: {
      // The partial repeat update goes into the edit's own step. The selected marks, the
      // conductor's included, go up or down with the notes.
      CDocEdit step(m_pDoc, ChangeName());
      const int semitones = id == ID_SEMITONE_UP ? 1 : -1;
      const BOOL notes = m_layout.TransposeSelectedNotes(semitones);
      const BOOL marks = !m_layout.m_markItems.empty() && m_layout.MoveSelectedMarks(0, semitones);
      if (notes || marks) {
        AutoUpdateRepeatMarks();
        Relayout();
      }
      return TRUE;
    }
    case ID_APPEND_SELECTED: ConnectSelectedNotes(); return TRUE;
    case ID_SELECT_NOTES: SelectByMode(0, 0); return TRUE;
    case ID_NOTE_OVERLAP:
      m_layout.SelectOverlappingNotes();
      InvalidatePane();
      return TRUE;
    case ID_SAME_TYPE:
    case ID_SAME_EVENT:
    case ID_SAME_CHANNEL:
    case ID_SAME_LOCATION:
      if (m_layout.SelectSame(id == ID_SAME_TYPE ? 0 : id == ID_SAME_EVENT ? 1 : id == ID_SAME_CHANNEL ? 2 : 3))
        InvalidatePane();
      return TRUE;
    case ID_APPEND_FORWARD:
    case ID_APPEND_NEXT: {
      if (!m_caretShown) return TRUE;
      CDocEdit step(m_pDoc, UndoNameOf(IDS_CONNECT_NOTES, "Connect notes"));
      if (m_layout.AppendNotes(id == ID_APPEND_NEXT)) {
        AutoUpdateRepeatMarks();
        Relayout();
      }
      return TRUE;
    }
    default: return CCaretRollWnd::RunEditCommand(id);
  }
}

BOOL CStaffEditWnd::IsEditCommandEnabled(UINT id, int* checked) {
  switch (id) {
    case ID_KEY_TIME_SIGNATURE: return !m_layout.m_rows.empty();
    case ID_STAFF_SETTING:
    case ID_CLEF_SETTING: return m_layout.m_curRow >= 0;
    case ID_EXPAND_TO_MIDI: {
      CDocAccess read(m_pDoc);
      return read.IsOpen() && m_layout.m_curRow >= 0 && m_layout.HasExpandableSelection();
    }
    case ID_CHANGE_TO_SCORE: {
      const StaffNoteSetting setting = PaletteNoteSetting(nullptr);
      CDocAccess read(m_pDoc);
      return read.IsOpen() && m_layout.CanChangeToScore(setting);
    }
    case ID_REPEAT: return m_layout.m_curRow >= 0;
    case ID_CHANGE_TEXT: return m_hasHitMark && CStaffLayout::TextMarkKind(m_hitMark) >= 0;
    case ID_SCORE_ARTICULATION: {
      CDocAccess read(m_pDoc);
      return read.IsOpen() && m_layout.CanScoreArticulate();
    }
    case ID_GRACE_BEAM: {
      CDocAccess read(m_pDoc);
      return read.IsOpen() && m_layout.CanBeamGraceNotes();
    }
    case ID_APPEND_SELECTED: {
      CDocAccess read(m_pDoc);
      return read.IsOpen() && m_layout.CanConnectNotes();
    }
    case ID_SAME_TYPE:
    case ID_SAME_EVENT:
    case ID_SAME_CHANNEL:
    case ID_SAME_LOCATION: {
      CDocAccess read(m_pDoc);
      return read.IsOpen() && m_layout.HasSameReference();
    }
    case ID_NOTE_OVERLAP: {
      CDocAccess read(m_pDoc);
      return read.IsOpen() && m_layout.CanSelect(0, 0);
    }
    case ID_NOTE_PROPERTIES: {
      PropertyNote note;
      return FindPropertyNote(&note);
    }
    case ID_CHANGE_PERCUSSION: {
      PropertyNote note;
      return FindPropertyNote(&note) && PercussionNoteOf(note) >= 0;
    }
    case ID_DIRECTION_UP:
    case ID_DIRECTION_UP + 1:
    case ID_DIRECTION_AUTO:
    case ID_STAVE_FIRST:
    case ID_STAVE_AUTO: {
      CDocAccess read(m_pDoc);
      return read.IsOpen() && m_layout.HasDisplayableSelection(nullptr);
    }
    case ID_SEMITONE_UP:
    case ID_SEMITONE_DOWN: {
      CDocAccess read(m_pDoc);
      return read.IsOpen() && (HasNoteSelection() || m_layout.HasDisplayableSelection(nullptr));
    }
    case ID_STAVE_FIRST + 1:
    case ID_STAVE_FIRST + 2: {
      CDocAccess read(m_pDoc);
      int staves = 0;
      return read.IsOpen() && m_layout.HasDisplayableSelection(&staves) &&
             staves >= static_cast<int>(id - ID_STAVE_FIRST) + 1;
    }
    default: return CCaretRollWnd::IsEditCommandEnabled(id, checked);
  }
}
