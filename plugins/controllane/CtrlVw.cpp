/*
 * Stacks control lanes in rows and keeps the state they share: tool, channel, pen, colours, lane
 * font and grid lines. The view owns its rows through m_slots, with index 0 at the bottom, and
 * m_panes lists the lanes for repainting and notices. Splitter k is the bar between slot k and
 * slot k + 1 above it, so adding, removing or dragging rows has to keep slots and splitters in
 * step. A new or replaced lane gets the shared state from ApplyState and then reloads its events.
 * Edits in the song arrive through OnUpdate, and selection changes through OnSelect, which defers
 * the lanes' work to a posted message.
 */
#include "plugins/controllane/CtrlVw.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "framework/doc/Lists.h"
#include "framework/doc/ViewHints.h"
#include "framework/ui/EditorBars.h"
#include "interfaces/MPGuids.h"
#include "interfaces/MPAttach.h"
#include "platform/afx/ui/FontDialog.h"
#include "platform/afx/ui/HalftoneBrush.h"
#include "plugins/controllane/LaneHeader.h"
#include "plugins/controllane/LaneSlot.h"
#include "plugins/controllane/LaneWnd.h"
#include "platform/afx/ui/App.h"
#include "platform/afx/ui/Cursors.h"
#include "platform/afx/ui/WindowDC.h"
#include "platform/com/Com.h"

using namespace ctrllane;

IMPLEMENT_DYNCREATE(CCtrlVw, CMultiWndView)

BEGIN_MESSAGE_MAP(CCtrlVw, CMultiWndView)
  ON_WM_SIZE()
  ON_WM_LBUTTONDOWN()
  ON_WM_MOUSEMOVE()
  ON_WM_LBUTTONUP()
  ON_WM_DESTROY()
  ON_MESSAGE(WM_USER + 1, &CCtrlVw::OnHeaderRefresh)
END_MESSAGE_MAP()

namespace {
constexpr char kSettings[] = "Settings";
constexpr COLORREF kGridColour = 0xC0C0C0, kMeasureColour = 0xFF0000;
constexpr int kVerticalScrollWidth = 16;
}  // namespace

CCtrlVw::CCtrlVw() = default;

CCtrlVw::~CCtrlVw() {
  for (CLaneSlot* slot : m_slots) delete slot;
  m_slots.clear();
  m_panes.clear();
}

void CCtrlVw::OnInitialUpdate() {
  CMultiWndView::OnInitialUpdate();
  // The embedding editor's own first update reaches this view again through its frame's
  // descendants: the font and the first row are made once.
  if (!m_slots.empty()) return;
  LPBYTE data = nullptr;
  UINT size = 0;
  bool fromProfile = false;
  if (AfxGetApp() && AfxGetApp()->GetProfileBinary(kSettings, "Font", &data, &size)) {
    // The stored font: the 60-byte record, its face cut at 32 bytes; any other size is ignored.
    if (size == 60) {
      LOGFONT lf{};
      std::memcpy(&lf, data, sizeof(lf));
      // A stored record need not end its face name with a zero, and CreateFontIndirect reads the
      // name up to one. Only a font that was really created counts as loaded; otherwise the
      // localized default below is made.
      lf.lfFaceName[sizeof(lf.lfFaceName) - 1] = 0;
      fromProfile = m_font.CreateFontIndirect(&lf) != FALSE;
    }
    delete[] data;
  }
  if (!fromProfile)
    CreateLocalizedFont(&m_font, 12, this, FW_NORMAL, kJapaneseFixedFace, "Arial");
  if (AfxGetApp()) m_clickMonitor = static_cast<int>(AfxGetApp()->GetProfileInt(kSettings, "ClickMonitor", 0));
  AddLane();
}

void CCtrlVw::OnDestroy() {
  if (AfxGetApp()) {
    LOGFONT lf{};
    if (m_font.m_hObject && m_font.GetLogFont(&lf)) {
      AfxGetApp()->WriteProfileBinary(kSettings, "Font", reinterpret_cast<LPBYTE>(&lf), sizeof(lf));
    }
    AfxGetApp()->WriteProfileInt(kSettings, "ClickMonitor", m_clickMonitor);
  }
  // The rows are deleted before the base class finishes the destruction. Clearing the lists keeps
  // the destructor from deleting the same slots a second time.
  for (CLaneSlot* slot : m_slots) delete slot;
  m_slots.clear();
  m_panes.clear();
  CMultiWndView::OnDestroy();
}

int CCtrlVw::LaneWidth() const {
  const int w = GetClientWidth();
  return w == 0 ? 0 : w - kVerticalScrollWidth;
}

CLaneWnd* CCtrlVw::LaneAt(int index) const {
  if (index < 0 || index >= static_cast<int>(m_slots.size())) return nullptr;
  return m_slots[static_cast<size_t>(index)]->m_lane;
}

// Brings one lane up to the view's present state. The play position is passed on only when the
// song answers the query with bit 0 of state clear; otherwise the lane keeps its own play time and
// line.
void CCtrlVw::ApplyState(CLaneWnd* lane) {
  lane->m_originX = m_originX;
  lane->m_originY = m_originY;
  DWORD state = 0;
  CPlugSysDoc* doc = GetDocument();
  if (doc && doc->GetSongValueDD7(&state) && !(state & 1)) {
    lane->m_playTime = m_position;
    lane->m_playLineX = lane->TimeToX(m_position);
  }
  lane->m_grid = m_grid;
  lane->SelectTool(m_tool);
  lane->m_playScroll = m_follow;
  lane->m_scrollOff = m_hold;
  if (lane->GetSafeHwnd()) lane->Invalidate(FALSE);
}

// Adds a row at the top. Its kind is the first of the four candidates that no header shows yet, or
// velocity again when all four are shown. The steps that return FALSE come before any row is
// moved, so a failure leaves rows and splitters as they were.
BOOL CCtrlVw::AddLane() {
  CCtrlDoc* doc = GetDocument();
  auto* slot = new (std::nothrow) CLaneSlot;
  if (!slot) return FALSE;
  int kind = kKindVelocity;
  for (int candidate : {kKindVelocity, kKindPitchBend, 12, kKindVoice}) {
    const bool shown = std::any_of(m_slots.begin(), m_slots.end(),
                                   [&](const CLaneSlot* s) { return s->m_header && s->m_header->m_kind == candidate; });
    if (!shown) {
      kind = candidate;
      break;
    }
  }
  const int width = std::max(GetClientWidth(), m_headerWidth + 1);
  if (!slot->Create(this, doc, m_headerWidth, width, 0, kLaneHeight, kind)) {
    delete slot;
    return FALSE;
  }
  // The rows make room by moving down kRowStep. Row 0, the bottom one, only has its top lowered:
  // it gives up height so that the stack's lower edge stays put.
  for (size_t i = 0; i < m_slots.size(); ++i) {
    CRect row = m_slots[i]->m_row;
    row.top += kRowStep;
    if (i != 0) row.bottom += kRowStep;
    m_slots[i]->MoveSlot(row);
  }
  for (CRect& s : m_splitters) s.OffsetRect(0, kRowStep);
  // The new bar fills the gap between kLaneHeight and kRowStep. Pushed last, it gets the index of
  // the row beneath it: with two rows present it becomes splitter 1, between slot 1 and the new
  // slot 2.
  if (!m_slots.empty()) m_splitters.emplace_back(0, kLaneHeight, width, kRowStep);
  if (doc) doc->Lock();
  ApplyState(slot->m_lane);
  m_slots.push_back(slot);
  AddPane(slot->m_lane, true);
  slot->m_lane->m_fixedHeight = kLaneHeight;
  if (doc) doc->Unlock();
  ReloadLanes(slot->m_lane);
  return TRUE;
}

BOOL CCtrlVw::RemoveLane(int* freedHeight) {
  if (m_slots.size() <= 1) return FALSE;
  CCtrlDoc* doc = GetDocument();
  if (doc) doc->Lock();
  CLaneSlot* slot = m_slots.back();
  m_slots.pop_back();
  const int height = slot->m_row.Height();
  if (freedHeight) *freedHeight = height + kSplitterHeight;
  delete slot;
  if (doc) doc->Unlock();
  if (!m_splitters.empty()) m_splitters.pop_back();
  int y = 0;
  size_t splitter = m_splitters.size();
  // Restacks from the top row, the highest index, down to row 0, keeping the heights. Rows of 80,
  // 80 and 100 with 7-pixel bars start at 0, 87 and 174, and splitters 1 and 0 land at 80 and 167.
  for (size_t i = m_slots.size(); i-- > 0;) {
    CRect row = m_slots[i]->m_row;
    const int h = row.Height();
    row.top = y;
    row.bottom = y + h;
    m_slots[i]->MoveSlot(row);
    if (splitter > 0) {
      --splitter;
      m_splitters[splitter].top = row.bottom;
      m_splitters[splitter].bottom = row.bottom + kSplitterHeight;
    }
    y = row.bottom + kSplitterHeight;
  }
  return TRUE;
}

BOOL CCtrlVw::ReplaceLane(CLaneSlot* slot, int kind) {
  if (!slot) return FALSE;
  CLaneWnd* old = slot->m_lane;
  // The old lane's place is looked up before SetLaneKind changes the slot, and the new lane goes
  // in at the same place. The order matters because BuildGrid takes its grid step from the first
  // pane. The index is capped in case the list has become shorter meanwhile.
  const auto at = std::find(m_panes.begin(), m_panes.end(), old);
  const size_t index = at == m_panes.end() ? 0 : static_cast<size_t>(at - m_panes.begin());
  CRect laneRect = slot->m_row;
  laneRect.left = m_headerWidth;
  if (!slot->SetLaneKind(this, GetDocument(), kind, laneRect)) {
    if (!slot->m_lane) return FALSE;
    return FALSE;
  }
  m_panes.insert(m_panes.begin() + static_cast<std::ptrdiff_t>(std::min(index, m_panes.size())), slot->m_lane);
  ApplyState(slot->m_lane);
  ReloadLanes(slot->m_lane);
  return TRUE;
}

void CCtrlVw::SetBlock(POSITION track, POSITION block, int channel) {
  m_channel = channel;
  // The document's current block is set first because ReadBlockColour reads it from there.
  // Likewise the lanes need their source block before ReloadLanes.
  if (CCtrlDoc* doc = GetDocument()) doc->SetCurrentBlock(track, block);
  ReadBlockColour();
  for (CLaneSlot* slot : m_slots)
    if (slot->m_lane) slot->m_lane->SetSourceBlock(track, block);
  ReloadLanes();
  for (CLaneSlot* slot : m_slots)
    if (slot->m_header) slot->m_header->SelectKind(slot->m_header->m_kind);
}

void CCtrlVw::SetChannel(int channel) {
  if (channel == m_channel) return;
  m_channel = channel;
  if (CCtrlDoc* doc = GetDocument()) SetBlock(doc->m_posCurTrack, doc->m_posCurBlock, channel);
}

void CCtrlVw::SetHeaderWidth(int width) {
  m_headerWidth = width & 0xFFFF;
  for (CLaneSlot* slot : m_slots) slot->SetHeaderWidth(m_headerWidth, slot->m_row);
}

void CCtrlVw::SetPenStyle(int interval, int shape) {
  m_penInterval = interval == 0 ? 1 : interval;
  m_penShape = static_cast<BYTE>(shape);
}

void CCtrlVw::SetNoteColors(const int colours[128]) {
  m_noteColours.clear();
  for (int n = 0; n < 128; ++n) m_noteColours[static_cast<BYTE>(n)] = static_cast<COLORREF>(colours[n]);
  RepaintLanes();
}

COLORREF CCtrlVw::GetNoteColor(BYTE note) const {
  const auto it = m_noteColours.find(note);
  return it == m_noteColours.end() ? m_blockColour : it->second;
}

void CCtrlVw::RepaintLanes() {
  for (CLaneRollWnd* lane : m_panes)
    if (lane->GetSafeHwnd()) lane->Invalidate(FALSE);
}

void CCtrlVw::ReadBlockColour() {
  m_blockColour = 0xFFFFFF;
  CCtrlDoc* doc = GetDocument();
  if (doc && doc->m_posCurTrack && doc->m_posCurBlock) {
    CDocAccess access(doc);
    _MPBLOCKINFO b{};
    if (access.IsOpen() && doc->GetBlock(doc->m_posCurTrack, doc->m_posCurBlock, &b, MPFILTER_ATTACH)) {
      IMPValueAttachment* colour = nullptr;
      if (b.attach &&
          SUCCEEDED(b.attach->QueryInterface(IID_IMPValueAttachment, reinterpret_cast<void**>(&colour))) && colour) {
        DWORD value = 0;
        if (SUCCEEDED(colour->Get(&value))) m_blockColour = value;
        colour->Release();
      }
      // GetBlock leaves the name and the attachment to the caller, so both are let go whether or
      // not a colour was found. Without one the block stays white.
      CoTaskMemFree(b.name);
      if (b.attach) b.attach->Release();
    }
  }
  RepaintLanes();
}

void CCtrlVw::ReloadLanes(CLaneWnd* lane) {
  if (lane) {
    lane->Reload();
    return;
  }
  for (CLaneRollWnd* pane : m_panes)
    if (auto* l = dynamic_cast<CLaneWnd*>(pane)) l->Reload();
}

void CCtrlVw::SelectToolCommand(UINT command) {
  if (command < kCmdArrow || command > kCmdEraser) return;
  m_tool = static_cast<BYTE>(command - kCmdArrow);
  CCtrlDoc* doc = GetDocument();
  // S_OK from the site ends the command here; in any other case the view sets the tool on its own
  // lanes. m_tool is already stored by then, so lanes added later get it too.
  if (doc && doc->m_site && doc->m_site->NotifyViews(m_tool) == S_OK) return;
  for (CLaneRollWnd* lane : m_panes) lane->SelectTool(m_tool);
}

void CCtrlVw::BuildGrid() {
  CMultiWndView::BuildGrid();
  m_dottedLines.clear();
  m_solidLines.clear();
  CCtrlDoc* doc = GetDocument();
  if (!doc || m_panes.empty()) return;
  CLaneRollWnd* top = m_panes.front();
  // Fills the space between each two neighbouring measure lines; the last line only serves as an
  // end. With measures of 1920 ticks, a beat of 480 and a grid of 240, tick 240 is dotted and 480
  // solid, while 1920 is left to the measure line. A grid step of zero or less must stop the work,
  // since the inner loop would never end.
  for (size_t i = 0; i + 1 < m_measureLines.size(); ++i) {
    const int start = m_measureLines[i].time, next = m_measureLines[i + 1].time;
    MPMETER meter{};
    if (!doc->GetMeterEx(start, &meter)) continue;
    const int beatTicks = static_cast<int>(meter.ticksPerBeat);
    const int grid = top->GetGridTicks(start);
    if (grid <= 0) break;
    for (int t = start + grid; t < next; t += grid) {
      const int x = doc->QueryViews1(t) - m_originX;
      if (beatTicks > 0 && (t - start) % beatTicks == 0) m_solidLines.push_back(x);
      else m_dottedLines.push_back(x);
    }
  }
}

// Grid lines are stored with m_originX already subtracted, so they are rebuilt after the base
// class has scrolled, here and in SetScrollOrigin.
void CCtrlVw::ScrollBy(int dx, int dy) {
  CMultiWndView::ScrollBy(dx, dy);
  BuildGrid();
}

void CCtrlVw::SetScrollOrigin(int x) {
  CMultiWndView::SetScrollOrigin(x);
  BuildGrid();
}

void CCtrlVw::DrawLaneBackground(CDC* dc, const CRect& rect) {
  auto lines = [&](const std::vector<int>& xs, int style, COLORREF colour) {
    CPen pen(style, 1, colour);
    CPen* old = dc->SelectObject(&pen);
    for (int x : xs) {
      if (x < rect.left || x >= rect.right) continue;
      dc->MoveTo(x, rect.top);
      dc->LineTo(x, rect.bottom);
    }
    dc->SelectObject(old);
  };
  lines(m_dottedLines, PS_DOT, kGridColour);
  lines(m_solidLines, PS_SOLID, kGridColour);
  std::vector<int> measures;
  for (const GridLine& m : m_measureLines) measures.push_back(m.x);
  lines(measures, PS_SOLID, kMeasureColour);
}

void CCtrlVw::OnDraw(CDC* dc) {
  for (const CRect& s : m_splitters) {
    CRect r = s;
    dc->DrawEdge(&r, EDGE_RAISED, BF_RECT);
    r.DeflateRect(2, 2);
    CBrush face(::GetSysColor(COLOR_BTNFACE));
    dc->FillRect(&r, &face);
  }
}

void CCtrlVw::OnSize(UINT type, int cx, int cy) {
  CView::OnSize(type, cx, cy);
  BuildGrid();
  // Only the bottom row, index 0, takes up a change in height; the others just follow the new
  // width.
  for (size_t i = 0; i < m_slots.size(); ++i) {
    CRect row = m_slots[i]->m_row;
    row.right = cx;
    if (i == 0) row.bottom = cy;
    m_slots[i]->MoveSlot(row);
  }
  for (CRect& s : m_splitters) s.right = cx;
}

void CCtrlVw::DrawSplitterBand(int y) {
  CClientDC dc(this);
  CRect client;
  GetClientRect(&client);
  // Inverting twice erases the band.
  CBrush* old = dc.SelectObject(GetHalftoneBrush());
  dc.PatBlt(0, y - 3, client.Width(), 6, PATINVERT);
  dc.SelectObject(old);
}

void CCtrlVw::OnLButtonDown(UINT flags, CPoint point) {
  for (size_t k = 0; k < m_splitters.size(); ++k) {
    if (!m_splitters[k].PtInRect(point)) continue;
    SetCapture();
    m_dragSplitter = static_cast<int>(k);
    m_dragY = point.y;
    DrawSplitterBand(m_dragY);
    return;
  }
  CMultiWndView::OnLButtonDown(flags, point);
}

void CCtrlVw::OnMouseMove(UINT flags, CPoint point) {
  if (m_dragSplitter < 0) {
    for (const CRect& s : m_splitters)
      if (s.PtInRect(point)) {
        ::SetCursor(::LoadCursor(nullptr, IDC_SIZENS));
        return;
      }
    CMultiWndView::OnMouseMove(flags, point);
    return;
  }
  // The band is held inside the row below the bar. If that row runs from 100 to 180, a pointer at
  // 90 puts the band at 101 and one at 200 puts it at 180.
  const CRect& row = m_slots[static_cast<size_t>(m_dragSplitter)]->m_row;
  const int y = std::clamp(static_cast<int>(point.y), static_cast<int>(row.top) + 1, static_cast<int>(row.bottom));
  DrawSplitterBand(m_dragY);
  m_dragY = y;
  DrawSplitterBand(m_dragY);
}

void CCtrlVw::OnLButtonUp(UINT flags, CPoint point) {
  if (m_dragSplitter < 0) {
    CMultiWndView::OnLButtonUp(flags, point);
    return;
  }
  DrawSplitterBand(m_dragY);
  ::ReleaseCapture();
  const size_t k = static_cast<size_t>(m_dragSplitter);
  m_dragSplitter = -1;
  const int y = point.y;
  CRect below = m_slots[k]->m_row;
  // The pointer's own y decides here, not the held-back band: released outside the lower row, the
  // bar stays where it was. At y = 150 the lower row starts at 153, the upper one ends at 146, and
  // the bar fills the 7 pixels between.
  if (y < below.top + 1 || y > below.bottom || k + 1 >= m_slots.size()) return;
  below.top = y + 3;
  m_slots[k]->MoveSlot(below);
  CRect above = m_slots[k + 1]->m_row;
  above.bottom = y - 4;
  m_slots[k + 1]->MoveSlot(above);
  m_splitters[k].top = y - 4;
  m_splitters[k].bottom = y + 3;
  Invalidate(TRUE);
}

void CCtrlVw::OnUpdate(CView* sender, LPARAM hint, CObject* hintObject) {
  const auto* msg = dynamic_cast<CMPmsg*>(hintObject);
  if (msg && msg->m_record.kind == MPNOTIFY_EDIT) {
    const tagMPNOTIFY& r = msg->m_record;
    for (CLaneRollWnd* pane : m_panes) {
      auto* lane = dynamic_cast<CLaneWnd*>(pane);
      if (lane && r.level == 1) lane->OnTrackNotify(r.first.track);
      else if (lane && r.level == 2) lane->OnBlockNotify(r);
    }
    CCtrlDoc* doc = GetDocument();
    if (r.level == 2 && doc && r.first.track == doc->m_posCurTrack && r.first.block == doc->m_posCurBlock) ReadBlockColour();
  }
  CMultiWndView::OnUpdate(sender, hint, hintObject);
}

void CCtrlVw::OnSelect(const tagMPNOTIFY& r) {
  CMultiWndView::OnSelect(r);
  if (!(r.level == 3 || (r.level == 2 && (r.code == 1 || r.code == 3)))) return;
  POSITION track = r.first.track, block = r.first.block;
  if (track) {
    const bool shown = std::any_of(m_panes.begin(), m_panes.end(),
                                   [&](CLaneRollWnd* l) { return l->IsSourceBlock(track, block); });
    if (!shown) return;
  } else {
    block = nullptr;
  }
  if (m_refreshPending || !GetSafeHwnd()) return;
  // A flood of selection notices costs one refresh: while a message is waiting, further notices
  // are dropped above. The pending mark is set only after the post succeeded, because a mark
  // without a message would block every later refresh. The message carries the track and block of
  // the notice that posted it.
  if (PostMessage(WM_USER + 1, reinterpret_cast<WPARAM>(track), reinterpret_cast<LPARAM>(block))) {
    m_refreshPending = 1;
    ++m_refreshPosts;
  }
}

LRESULT CCtrlVw::OnHeaderRefresh(WPARAM track, LPARAM block) {
  // Cleared before the lanes are updated, so that a selection change arriving during the update
  // can post again.
  m_refreshPending = 0;
  for (CLaneRollWnd* pane : m_panes)
    if (auto* lane = dynamic_cast<CLaneWnd*>(pane))
      lane->ShowSelectedValue(reinterpret_cast<POSITION>(track), reinterpret_cast<POSITION>(block));
  return 0;
}

void CCtrlVw::OnFontCommand() {
  LOGFONT lf{};
  if (m_font.m_hObject) m_font.GetLogFont(&lf);
  CFontDialog dialog(&lf, CF_SCREENFONTS, nullptr, this);
  if (dialog.DoModal() != IDOK) return;
  LOGFONT chosen{};
  dialog.GetCurrentFont(&chosen);
  // The CFont has to give up its old handle before it can take a new one. The hint then tells the
  // lanes, since the lyrics lane has stored text widths measured in the old font.
  m_font.DeleteObject();
  m_font.CreateFontIndirect(&chosen);
  tagMPNOTIFY hint{};
  hint.kind = kFontHint;
  hint.code = 1;
  for (CLaneRollWnd* lane : m_panes) lane->OnHint(&hint);
}
