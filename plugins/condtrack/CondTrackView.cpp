/*
 * Hosts the section's lanes, draws their shared grid and runs the context menu's commands.
 * OnCreate picks the block to show and builds the ruler and a hidden marker lane; the other lanes
 * are created by ShowLane and deleted by HideLane. Edits pass through the document: the event and
 * time are stored there, then a modal page opens on it. The marker lane's items also serve the
 * marker menu and the jumps between markers, so that lane exists even while it isn't shown.
 */
#include "plugins/condtrack/CondTrackView.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "framework/plugins/PluginJob.h"
#include "framework/plugins/PluginTabDlg.h"
#include "framework/doc/Lists.h"
#include "framework/doc/PlugModule.h"
#include "plugins/condtrack/CondTrackLanes.h"
#include "platform/com/Com.h"
#include "platform/com/Register.h"
#include "platform/win32/CodePage.h"

IMPLEMENT_DYNCREATE(CCondTrackView, CMultiWndView)

using namespace condtrack;

BEGIN_MESSAGE_MAP(CCondTrackView, CMultiWndView)
  ON_WM_CREATE()
  ON_WM_DESTROY()
  ON_WM_MEASUREITEM()
  ON_WM_DRAWITEM()
  ON_COMMAND_RANGE(kCmdArrow, kCmdEraser, &CCondTrackView::OnTool)
  ON_COMMAND(kCmdInsertMarker, &CCondTrackView::OnInsertMarker)
  ON_COMMAND(kCmdMarkerList, &CCondTrackView::OnMarkerList)
  ON_COMMAND(kCmdInsertTempo, &CCondTrackView::OnInsertTempo)
  ON_COMMAND(kCmdInsertTimeSig, &CCondTrackView::OnInsertTimeSig)
  ON_COMMAND(kCmdInsertChord, &CCondTrackView::OnInsertChord)
  ON_COMMAND(kCmdInsertRepeat, &CCondTrackView::OnInsertRepeat)
  ON_COMMAND(kCmdTimeDisplay, &CCondTrackView::OnTimeDisplay)
  ON_COMMAND(kCmdLoopStart, &CCondTrackView::OnLoopStart)
  ON_COMMAND(kCmdLoopEnd, &CCondTrackView::OnLoopEnd)
  ON_COMMAND_RANGE(kCmdJobFirst, kCmdJobLast, &CCondTrackView::OnJob)
  ON_COMMAND(kCmdOpen, &CCondTrackView::OnOpenList)
  ON_COMMAND_RANGE(kCmdMarkerFirst, kCmdMarkerLast, &CCondTrackView::OnMarker)
END_MESSAGE_MAP()

namespace {
// Indexed by the edit page number. Entries 0 and 1 open the same page; the document's
// m_insertMarker tells the two uses apart.
const CLSID* const kPagesByIndex[] = {&kMarkerListPage, &kMarkerListPage, &kTempoPage,
                                      &kTimeSigPage,    &kChordPage,      &kRepeatPage};
constexpr DWORD kLaneStyle = WS_CHILD | WS_VISIBLE | WS_HSCROLL;
}  // namespace

CCondTrackView::~CCondTrackView() = default;

// Returning -1 at any step makes the window creation fail. The current block is set before the
// first pane is built.
int CCondTrackView::OnCreate(LPCREATESTRUCT cs) {
  if (CMultiWndView::OnCreate(cs) == -1) return -1;
  CCondTrackDoc* doc = GetDocument();
  if (!doc) return -1;
  m_pluginList = std::make_unique<CMidiPluginList>(doc);
  m_pluginList->AddFromRegistry(zep::com::kMidiPluginsKey);
  m_pluginList->AddFromRegistry(zep::com::kPluginsKey);
  {
    CDocAccess access(doc);
    if (!access.IsOpen()) return -1;
    POSITION track = nullptr, next = nullptr, block = nullptr, nextBlock = nullptr;
    _MPTRACKINFO trackInfo{};
    _MPBLOCKINFO blockInfo{};
    if (!doc->GetFirstTrack(&track, &trackInfo, &next, 2) || !track) return -1;
    CoTaskMemFree(trackInfo.name);
    const BOOL got = doc->GetFirstBlock(track, &block, &blockInfo, &nextBlock, 2);
    // The name and the attached object belong to the caller, so they are given back before the
    // result is tested. The record starts zeroed, which makes this harmless when the call failed.
    CoTaskMemFree(blockInfo.name);
    if (blockInfo.attach) blockInfo.attach->Release();
    if (!got || !block) return -1;
    doc->SetCurrentBlock(track, block);
  }
  auto* ruler = new CPositionRuler(doc, this);
  ruler->m_fixedHeight = kRulerHeight;
  AddPane(ruler, false);
  if (!ruler->CreatePane(this, 0, 0, 100, kRulerHeight, kLaneStyle)) return -1;
  auto* marker = new CMarkerLane(doc, this);
  marker->SetDlgCtrlID(kLaneMarker);
  AddPane(marker, false);
  if (!marker->CreatePane(this, 0, kRulerHeight, 100, kLaneHeight, kLaneStyle)) return -1;
  marker->SetDlgCtrlID(kLaneMarker);
  marker->ShowWindow(SW_HIDE);
  m_markerLane = marker;
  doc->m_markerLane = marker;
  return 0;
}

void CCondTrackView::OnDestroy() {
  // The pointer is cleared only if it is still this view's lane, so a lane registered by another
  // view on the same document is left alone.
  if (CCondTrackDoc* doc = GetDocument(); doc && doc->m_markerLane == m_markerLane) doc->m_markerLane = nullptr;
  m_contextMenu.DestroyMenu();
  m_pluginList.reset();
  CMultiWndView::OnDestroy();
}

// The marker type is not handled here and yields null, because that lane is made once in OnCreate.
// The control id is set to the type, which is how HideLane finds the lane again.
CCondTrackLane* CCondTrackView::CreateLane(int type, int width) {
  CCondTrackDoc* doc = GetDocument();
  CCondTrackLane* lane = nullptr;
  switch (type) {
    case kLaneLoop: lane = new CLoopLane(doc, this); break;
    case kLaneTempo: lane = new CTempoLane(doc, this); break;
    case kLaneTimeSig: lane = new CTimeSigLane(doc, this); break;
    case kLaneChord: lane = new CChordLane(doc, this); break;
    case kLaneRepeat: lane = new CRepeatLane(doc, this); break;
    default: return nullptr;
  }
  if (!lane->CreatePane(this, 0, 0, width, kLaneHeight, kLaneStyle)) {
    delete lane;
    return nullptr;
  }
  lane->SetDlgCtrlID(type);
  return lane;
}

// Returns the height gained, or 0 on failure. The marker lane is only shown, while the other types
// get a new lane on each call.
int CCondTrackView::ShowLane(int type) {
  if (type == kLaneMarker) {
    if (!m_markerLane) return 0;
    // Detaching and adding again changes the pane's flag to true; HideLane does the same with
    // false.
    DetachPane(m_markerLane);
    AddPane(m_markerLane, true);
    m_markerLane->ShowWindow(SW_SHOWNA);
    CRect r;
    m_markerLane->GetClientRect(&r);
    return r.Height();
  }
  if (type < kLaneLoop || type > kLaneRepeat) return 0;
  // At least one pixel wide, even while the view has no width yet.
  CCondTrackLane* lane = CreateLane(type, std::max(1, GetClientWidth()));
  if (!lane) return 0;
  DWORD state = 0;
  CCondTrackDoc* doc = GetDocument();
  // With bit 0 set, the origin is written straight into the lane and its cache dropped; otherwise
  // SetOrigin gets m_position as well.
  if (doc && doc->GetSongValueDD7(&state) && (state & 1)) {
    lane->m_originX = m_originX;
    lane->m_originY = 0;
    lane->ResetDrawCache();
  } else {
    lane->SetOrigin(m_originX, 0, m_position);
  }
  // A new lane knows nothing of the view's state, so grid, scroll settings and tool are copied to
  // make it match the lanes already open.
  lane->m_grid = m_grid;
  lane->m_playScroll = m_follow;
  lane->m_scrollOff = m_hold;
  lane->SelectTool(m_tool);
  lane->Invalidate(FALSE);
  AddPane(lane, true);
  return kLaneHeight;
}

int CCondTrackView::HideLane(int type) {
  if (type == kLaneMarker) {
    if (!m_markerLane) return 0;
    m_markerLane->ShowWindow(SW_HIDE);
    DetachPane(m_markerLane);
    AddPane(m_markerLane, false);
    CRect r;
    m_markerLane->GetClientRect(&r);
    return -r.Height();
  }
  for (CLaneRollWnd* lane : m_panes) {
    if (lane == m_markerLane || static_cast<int>(lane->GetDlgCtrlID()) != type || dynamic_cast<CPositionRuler*>(lane)) continue;
    CRect r;
    lane->GetClientRect(&r);
    // The height is read before the window goes, and the window is destroyed before the object is
    // deleted. Detaching changes m_panes, so the function must return here and not go on with the
    // loop.
    DetachPane(lane);
    lane->DestroyWindow();
    delete lane;
    return -r.Height();
  }
  return 0;
}

HRESULT CCondTrackView::GetEditPage(int index, CLSID* page, IUnknown** object) {
  if (!page || !object || index < 0 || index > 5) return E_INVALIDARG;
  CCondTrackDoc* doc = GetDocument();
  if (!doc) return E_FAIL;
  // Only index 0 forces the insert mode. Index 1 keeps what the caller set: OnInsertMarker sets 1,
  // OnMarkerList sets 0.
  if (index == 0) doc->m_insertMarker = 1;
  *page = *kPagesByIndex[index];
  *object = nullptr;
  // The object comes back with a reference that the caller must release, as OpenEditPage does.
  return doc->GetIdentity()->QueryInterface(IID_ICondTrackDocument, reinterpret_cast<void**>(object)) == S_OK
             ? S_OK
             : E_FAIL;
}

void CCondTrackView::RunPageDialog(const CLSID& page, IUnknown* object) {
  CPlugPageHostDlg dialog(this);
  dialog.m_pageClsid = page;
  dialog.m_object = object;
  dialog.DoModal();
}

void CCondTrackView::OpenEditPage(int index) {
  CLSID page{};
  IUnknown* object = nullptr;
  if (FAILED(GetEditPage(index, &page, &object))) return;
  // The dialog is modal, so the event and time on the document stay valid until it closes. They
  // are then reset, so that the next page does not start on an old event.
  RunPageDialog(page, object);
  if (object) object->Release();
  if (CCondTrackDoc* doc = GetDocument()) {
    doc->m_editEvent = nullptr;
    doc->m_insertTime = 0;
  }
}

void CCondTrackView::EditEvent(int time, POSITION event, int page) {
  CCondTrackDoc* doc = GetDocument();
  if (!doc) return;
  doc->m_editEvent = event;
  doc->m_insertTime = time;
  OpenEditPage(page);
}

// Relies on the items being in time order: forward stops at the first later one, backward keeps
// the last earlier one. With markers at 0, 1920 and 3840 and the song at 1920, forward goes to
// 3840 and back to 0; a marker exactly at the current time is passed over.
HRESULT CCondTrackView::JumpToMarker(BOOL forward) {
  CCondTrackDoc* doc = GetDocument();
  if (!m_markerLane || !doc) return E_FAIL;
  int now = 0;
  if (!doc->GetCurrentTime(&now)) return E_FAIL;
  const CLaneItem* target = nullptr;
  for (const CLaneItem& item : m_markerLane->m_items) {
    if (forward && item.time > now) {
      target = &item;
      break;
    }
    if (!forward && item.time < now) target = &item;
  }
  if (!target) return E_FAIL;
  doc->SetCurrentTime(target->time);
  return S_OK;
}

void CCondTrackView::SetInternalDrag(BYTE flag) {
  for (CLaneRollWnd* lane : m_panes) lane->m_internalDrag = flag;
}

// Acts only if the added track is now the document's first one, and returns 0 otherwise. The lanes
// are rebuilt after the current block is set to that track's first block.
int CCondTrackView::ApplyTrackAdded(const MPOBJECTID& id) {
  CCondTrackDoc* doc = GetDocument();
  if (!doc) return 0;
  POSITION track = nullptr, next = nullptr, block = nullptr, nextBlock = nullptr;
  _MPTRACKINFO trackInfo{};
  if (!doc->GetFirstTrack(&track, &trackInfo, &next, 0x1F)) return 0;
  CoTaskMemFree(trackInfo.name);
  if (track != id.track) return 0;
  _MPBLOCKINFO blockInfo{};
  doc->GetFirstBlock(track, &block, &blockInfo, &nextBlock, 0x1F);
  CoTaskMemFree(blockInfo.name);
  if (blockInfo.attach) blockInfo.attach->Release();
  doc->SetCurrentBlock(track, block);
  for (CLaneRollWnd* lane : m_panes) lane->BuildItems();
  return 1;
}

// The three arguments are not used; each pane drops its range as a whole.
void CCondTrackView::InvalidateRange(int, int, int) {
  for (CLaneRollWnd* lane : m_panes) lane->ClearRange();
}

// ---- the grid

CString CCondTrackView::GridLabel(int time, int measure, int beat, BOOL withBeat) {
  CString text;
  if (m_timeDisplay) {
    int64_t real = 0;
    CCondTrackDoc* doc = GetDocument();
    if (doc && doc->ConvertTime(time, MPTIME_TICKS, 0, &real, MPTIME_REALTIME, 0)) {
      // Real time counts in units of 100 ns, so 650070000 gives 65007 ms and the label 1:5:7,
      // without leading zeros. If the conversion fails the label stays empty.
      const int64_t ms = real / 10000;
      text.Format("%d:%d:%d", static_cast<int>(ms / 60000), static_cast<int>(ms % 60000 / 1000),
                  static_cast<int>(ms % 1000));
    }
  } else if (withBeat) {
    text.Format("%d:%d", measure, beat);
  } else {
    text.Format("%d", measure);
  }
  return text;
}

void CCondTrackView::DrawGrid(CDC* dc, const CRect& rect, BOOL labels) {
  CPen pen(PS_SOLID, 1, RGB(80, 82, 98));
  CPen* old = dc->SelectObject(&pen);
  COLORREF oldText = 0;
  if (labels) oldText = dc->SetTextColor(RGB(255, 168, 46));
  const int tickTop = std::clamp(static_cast<int>(rect.top), 0, 6);
  int anchor = -0x7FFFFFFF;
  // Lines must be in ascending x, since the loop ends at the first one past the right edge.
  for (const GridLine& line : m_beatLines) {
    if (line.x > rect.right) break;
    dc->MoveTo(line.x, tickTop);
    dc->LineTo(line.x, 6);
    if (!labels) continue;
    // A beat is labelled only when it lies at least 160 pixels from the anchor, and a labelled
    // beat does not move the anchor. At 200 pixels a beat, beats 2, 3 and 4 are all labelled; at
    // 100 pixels each one becomes the new anchor and none is.
    if (line.beat == 1 || line.x - anchor < 160) {
      anchor = line.x;
      continue;
    }
    dc->TextOut(line.x + 1, 1, GridLabel(line.time, line.measure, line.beat, TRUE));
  }
  CPen pen2(PS_SOLID, 1, RGB(80, 82, 98));
  dc->SelectObject(&pen2);
  int step = 0;
  int firstMeasure = 0;
  if (labels && !m_measureLines.empty()) {
    const GridLine* first = &m_measureLines.front();
    // A measure that starts left of the edge is not used as the reference if another follows, so
    // the labels count from the first one in view.
    if (first->x < 0 && m_measureLines.size() > 1) first = &m_measureLines[1];
    firstMeasure = first->measure;
    const size_t i = static_cast<size_t>(first - m_measureLines.data());
    if (i + 1 < m_measureLines.size()) {
      const int w = m_measureLines[i + 1].x - first->x;
      if (w != 0) {
        // The step is how many measures share one label: 30 pixels a measure gives 2, so every
        // second one is labelled. Above 80 pixels the division gives 0, which means label all.
        step = 80 / w;
      } else if (i + 2 < m_measureLines.size()) {
        const int w2 = m_measureLines[i + 2].x - first->x;
        // Two measures fell on the same pixel, so the width is judged over the next one too, and
        // the labels are thinned to every 40th, 100th or 500th measure.
        step = w2 > 1 ? 40 : w2 == 0 ? 500 : 100;
      }
    }
  }
  for (const GridLine& line : m_measureLines) {
    if (line.x > rect.right) break;
    dc->MoveTo(line.x, rect.top);
    dc->LineTo(line.x, rect.bottom);
    if (!labels) continue;
    if (step == 0 || (line.measure - firstMeasure) % step == 0)
      dc->TextOut(line.x + 1, 1, GridLabel(line.time, line.measure, 1, FALSE));
  }
  // The DC's own pen must go back before the local pens are destroyed, as GDI does not delete a
  // pen that is still selected.
  dc->SelectObject(old);
  if (labels) dc->SetTextColor(oldText);
}

// ---- the context menu

UINT CCondTrackView::TrackContextMenu(CCondTrackLane* lane, CPoint screen) {
  // The menu is loaded afresh each time, so the job and marker entries never pile up. It is a
  // member because OnMeasureItem and OnDrawItem need it while it is open.
  m_contextMenu.DestroyMenu();
  if (!m_contextMenu.LoadMenu(kContextMenu)) return 0;
  CMenu* popup = m_contextMenu.GetSubMenu(0);
  if (!popup) return 0;
  if (CMenu* job = popup->GetSubMenu(kMenuJobPosition); job && job->GetMenuItemID(0) == kCmdJobPlaceholder) {
    job->DeleteMenu(0, MF_BYPOSITION);
    for (POSITION p = m_pluginList ? m_pluginList->m_catalogue.GetHeadPosition() : nullptr; p;) {
      const CMidiPluginInfo* entry = m_pluginList->m_catalogue.GetNext(p);
      // All the bits of the mask are required; a type of 0x440 is left out.
      if ((entry->m_type & 0x441) != 0x441) continue;
      // The id is built from the entry's own index, not its place in the menu, because OnJob looks
      // the entry up by that index. Ids past the range are dropped, as they would reach other
      // commands or none.
      const UINT id = kCmdJobFirst + static_cast<UINT>(entry->m_index);
      if (id > kCmdJobLast) continue;
      job->AppendMenu(MF_STRING, id, entry->m_displayName);
    }
  }
  if (CMenu* markers = popup->GetSubMenu(kMenuMarkerPosition); markers && m_markerLane) {
    CCondTrackDoc* doc = GetDocument();
    CDocAccess access(doc);
    int n = 0;
    for (const CLaneItem& item : m_markerLane->m_items) {
      if (n >= kMenuMarkerCount || !access.IsOpen()) break;
      tagMPEVENT r{};
      // A failed read ends the list instead of skipping the item, so that entry n stays item n,
      // which LocateToMarker counts on.
      if (!doc->GetEventEx(m_markerLane->m_track1, m_markerLane->m_block1, item.event, &r, 0)) break;
      const CString label = m_markerLane->GetLabel(&r);
      ClearEventRecord(&r);
      markers->InsertMenu(static_cast<UINT>(n), MF_BYPOSITION | MF_STRING, kCmdMarkerFirst + static_cast<UINT>(n), label);
      ++n;
    }
  }
  m_contextMenu.LoadToolBarImages(this, kContextMenu);
  popup = m_contextMenu.GetSubMenu(0);
  popup->CheckMenuItem(kCmdArrow + m_tool, MF_BYCOMMAND | MF_CHECKED);
  if (m_timeDisplay) popup->CheckMenuItem(kCmdTimeDisplay, MF_BYCOMMAND | MF_CHECKED);
  // TPM_RETURNCMD makes the menu return the chosen id instead of sending the command, so the
  // caller has to dispatch it. 0 means nothing was chosen or the menu could not be loaded.
  const UINT command = static_cast<UINT>(
      popup->TrackPopupMenu(TPM_LEFTALIGN | TPM_RIGHTBUTTON | TPM_RETURNCMD, screen.x, screen.y, this));
  (void)lane;
  return command;
}

void CCondTrackView::OnMeasureItem(int id, LPMEASUREITEMSTRUCT mis) {
  // Menu items belong to the context menu; other owner-drawn controls go to the base class.
  if (mis && mis->CtlType == ODT_MENU && m_contextMenu.GetSafeHmenu()) m_contextMenu.MeasureItem(mis);
  else CMultiWndView::OnMeasureItem(id, mis);
}

void CCondTrackView::OnDrawItem(int id, LPDRAWITEMSTRUCT dis) {
  if (dis && dis->CtlType == ODT_MENU && m_contextMenu.GetSafeHmenu()) m_contextMenu.DrawItem(dis);
  else CMultiWndView::OnDrawItem(id, dis);
}

// ---- commands

void CCondTrackView::OnTool(UINT id) {
  // The tool number is the offset from the arrow command, and the context menu adds it back to
  // check the current tool.
  m_tool = static_cast<BYTE>(id - kCmdArrow);
  CCondTrackDoc* doc = GetDocument();
  // A nonzero answer from NotifyViews ends the command here; otherwise the panes are switched
  // directly.
  if (doc && doc->NotifyViews(m_tool)) return;
  for (CLaneRollWnd* lane : m_panes) lane->SelectTool(m_tool);
}

void CCondTrackView::OnInsertMarker() {
  CCondTrackDoc* doc = GetDocument();
  if (!doc) return;
  doc->m_insertMarker = 1;
  doc->m_editEvent = nullptr;
  doc->m_insertTime = m_clickTime;
  OpenEditPage(1);
}

void CCondTrackView::OnMarkerList() {
  if (CCondTrackDoc* doc = GetDocument()) doc->m_insertMarker = 0;
  OpenEditPage(1);
}

void CCondTrackView::OnTimeDisplay() {
  m_timeDisplay = !m_timeDisplay;
  BuildGrid();
  for (CLaneRollWnd* lane : m_panes)
    if (lane->GetSafeHwnd()) lane->Invalidate(FALSE);
}

void CCondTrackView::OnLoopStart() {
  CCondTrackDoc* doc = GetDocument();
  MPLOOP loop{};
  if (!doc || !doc->GetLoop(&loop)) return;
  // An empty loop has no useful end, so one is made at the start of the measure after the click: a
  // click at 5:3 puts the end at 6:1.
  if (loop.start == loop.end) {
    int m = 0, b = 0;
    UINT t = 0;
    int64_t next = 0;
    if (doc->TicksToPosition(m_clickTime, &m, &b, &t, MPTIME_TICKS, 0) &&
        doc->PositionToTicks(m + 1, 1, 0, &next, MPTIME_TICKS, 0))
      loop.end = next;
  }
  loop.start = m_clickTime;
  // A loop that ended before the click collapses to zero length at the click, keeping the end from
  // lying before the start.
  if (loop.end < loop.start) loop.end = loop.start;
  doc->SetLoop(&loop);
}

void CCondTrackView::OnLoopEnd() {
  CCondTrackDoc* doc = GetDocument();
  MPLOOP loop{};
  if (!doc || !doc->GetLoop(&loop)) return;
  loop.end = m_clickTime;
  // An end set before the old start pulls the start along: with a loop from 1920 to 3840, a click
  // at 960 leaves both at 960.
  if (loop.start > m_clickTime) loop.start = m_clickTime;
  doc->SetLoop(&loop);
}

void CCondTrackView::OnJob(UINT id) {
  if (!m_pluginList) return;
  const int index = static_cast<int>(id - kCmdJobFirst);
  for (POSITION p = m_pluginList->m_catalogue.GetHeadPosition(); p;) {
    const CMidiPluginInfo* entry = m_pluginList->m_catalogue.GetNext(p);
    if (entry->m_index != index) continue;
    CSelectionPageEntry job(GetDocument(), entry->m_clsidText);
    job.OpenPage();
    return;
  }
}

void CCondTrackView::OnOpenList() {
  CCondTrackDoc* doc = GetDocument();
  CString text;
  if (!doc || FAILED(ClsidToString(kCondList, text))) return;
  WCHAR* copy = condtrack::TaskText(text);
  if (!copy) return;
  // The request only borrows the text; the copy is freed here once the call returns.
  MPWINDOWREC request{copy, 1, nullptr, nullptr};
  doc->SetSongValueC2188B21(&request);
  CoTaskMemFree(copy);
}

void CCondTrackView::OnMarker(UINT id) { LocateToMarker(static_cast<int>(id - kCmdMarkerFirst)); }

void CCondTrackView::LocateToMarker(int index) {
  CCondTrackDoc* doc = GetDocument();
  if (!doc || !m_markerLane || index < 0 || index >= kMenuMarkerCount) return;
  const CLaneItem* item = m_markerLane->GetItemAt(index);
  if (!item) return;
  int now = 0;
  // If the song already stands at a marker outside the visible range, it is sent to 0 first, so
  // that the next call is a real change of time. With 0 to 3840 in view and both song and marker
  // at 7680, the time goes to 0 and then back to 7680.
  if (doc->GetCurrentTime(&now) && now == item->time) {
    const int from = m_markerLane->XToTime(m_markerLane->m_originX);
    const int to = m_markerLane->XToTime(m_markerLane->m_originX + GetClientWidth());
    if (item->time < from || item->time > to) doc->SetCurrentTime(0);
  }
  doc->SetCurrentTime(item->time);
}
