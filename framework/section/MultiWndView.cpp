#include "framework/section/MultiWndView.h"

#include <algorithm>
#include <cstring>

#include "framework/doc/Lists.h"
#include "interfaces/MPGuids.h"
#include "platform/com/Com.h"

IMPLEMENT_DYNAMIC(CMultiWndView, CView)

BEGIN_MESSAGE_MAP(CMultiWndView, CView)
  ON_WM_SIZE()
  ON_WM_ERASEBKGND()
  ON_WM_DESTROY()
  ON_MESSAGE(WM_MP_POSITION, &CMultiWndView::OnPosition)
  ON_MESSAGE(WM_SECTION_REPAINT, &CMultiWndView::OnRepaintLanes)
  ON_MESSAGE(WM_SECTION_QUEUE, &CMultiWndView::OnQueueMessage)
END_MESSAGE_MAP()

namespace {
void FreeBlockRecord(_MPBLOCKINFO* r) {
  CoTaskMemFree(r->name);
  r->name = nullptr;
  if (r->attach) r->attach->Release();
  r->attach = nullptr;
}
}  // namespace

CMultiWndView::~CMultiWndView() {
  for (CLaneRollWnd* lane : m_panes) delete lane;
  m_panes.clear();
}

void CMultiWndView::OnDestroy() {
  for (CLaneRollWnd* lane : m_panes)
    if (lane->GetSafeHwnd()) lane->DestroyWindow();
  CView::OnDestroy();
}

void CMultiWndView::AddPane(CLaneRollWnd* lane, bool atHead) {
  if (atHead) m_panes.insert(m_panes.begin(), lane);
  else m_panes.push_back(lane);
}

bool CMultiWndView::DetachPane(CLaneRollWnd* lane) {
  const auto it = std::find(m_panes.begin(), m_panes.end(), lane);
  if (it == m_panes.end()) return false;
  m_panes.erase(it);
  return true;
}

int CMultiWndView::GetClientWidth() const {
  if (!GetSafeHwnd()) return 0;
  CRect r;
  GetClientRect(&r);
  return r.Width();
}

// ---- messages

void CMultiWndView::OnSize(UINT type, int cx, int cy) {
  CView::OnSize(type, cx, cy);
  BuildGrid();
  int y = 0;
  for (CLaneRollWnd* lane : m_panes) {
    if (!lane->GetSafeHwnd()) continue;
    int h = lane->m_fixedHeight;
    if (h <= 0) {
      CRect r;
      lane->GetClientRect(&r);
      h = r.Height();
    }
    // The second move makes every lane lay out anew even when its size did not change.
    lane->MovePane(0, y, cx + 1, h, TRUE);
    lane->MovePane(0, y, cx, h, TRUE);
    y += h;
  }
}

BOOL CMultiWndView::OnEraseBkgnd(CDC*) { return TRUE; }

LRESULT CMultiWndView::OnPosition(WPARAM, LPARAM position) {
  m_position = static_cast<int>(position);
  for (CLaneRollWnd* lane : m_panes) lane->SetPlayPosition(m_position);
  if (!m_panes.empty()) m_originX = m_panes.back()->m_originX;
  BuildGrid();
  return 1;
}

LRESULT CMultiWndView::OnRepaintLanes(WPARAM, LPARAM) {
  for (CLaneRollWnd* lane : m_panes)
    if (lane->GetSafeHwnd()) lane->Invalidate(FALSE);
  return 0;
}

LRESULT CMultiWndView::OnQueueMessage(WPARAM, LPARAM) { return ProcessQueue(); }

// ---- notifications

void CMultiWndView::OnUpdate(CView*, LPARAM, CObject* hintObject) {
  const auto* msg = dynamic_cast<CMPmsg*>(hintObject);
  if (!msg) return;
  const tagMPNOTIFY r = msg->m_record;
  if (r.kind == MPNOTIFY_METER) {
    m_meterChanged = 1;
    for (CLaneRollWnd* lane : m_panes)
      if (lane->GetSafeHwnd()) lane->GetClientRect(&lane->m_pending);
    if (r.code & 0x80000000u) RefreshPanes();
    OnEventEdit(r);
  } else if (r.kind == MPNOTIFY_EDIT) {
    if (r.level == 1) OnTrackEdit(r);
    else if (r.level == 2) OnBlockEdit(r);
    else if (r.level == 3) OnEventEdit(r);
  } else if (r.kind == MPNOTIFY_TEMPO) {
    OnEventEdit(r);
    if (m_timeDisplay) {
      BuildGrid();
      Invalidate(FALSE);
    }
  } else if (r.kind == MPNOTIFY_KEYSIG) {
    OnEventEdit(r);
  } else if (r.kind == MPNOTIFY_UNDO) {
    if (m_meterChanged) {
      BuildGrid();
      m_meterChanged = 0;
    }
    RefreshPanes();
  } else if (r.kind == MPNOTIFY_SELECT) {
    OnSelect(r);
  } else {
    for (CLaneRollWnd* lane : m_panes) lane->OnHint(&r);
  }
}

void CMultiWndView::OnTrackEdit(const tagMPNOTIFY& r) {
  if ((r.code & 0x200000) || (r.second.track && r.second.track != r.first.track)) {
    OnTrackReplaced(r.first, r.second.track ? r.second : r.first);
  } else if (r.code & 0x10000) {
    QueueTrackChanged(r.first);
  } else if (r.code & 0x40000) {
    OnTrackRemoved(r.first);
  }
  if (m_updatePending) PostQueuedUpdates();
}

void CMultiWndView::OnBlockEdit(const tagMPNOTIFY& r) {
  if ((r.code & 0x280010) || (r.second.block && r.second.block != r.first.block)) {
    OnBlockMoved(r.first, r.second.block ? r.second : r.first);
  } else if (r.code & 0x10000) {
    QueueBlockChanged(r.first);
  } else if (r.code & 0x40000) {
    OnBlockRemoved(r.first);
  }
  if (m_updatePending) PostQueuedUpdates();
}

void CMultiWndView::OnEventEdit(const tagMPNOTIFY& r) {
  if (r.code & 0xC0000) OnEventRemoved(r.first);
  else if (r.code & 0x210000) OnEventReplaced(r.first, r.second);
  else if (r.code & 0x120000) QueueEventAdded(r.second);
  if (m_updatePending) PostQueuedUpdates();
}

void CMultiWndView::OnSelect(const tagMPNOTIFY& r) {
  const MPOBJECTID id = r.first;
  if (r.level == 1 && (r.code == 1 || r.code == 3)) {
    m_queue.AddTail(new CSelectNotifyObj(1, &id, static_cast<int>(r.value), -1, -1, -1, -1));
    m_updatePending = TRUE;
  } else if (r.level == 2 && (r.code == 1 || r.code == 3)) {
    InvalidateBlock(id);
  } else if (r.level == 2) {
    m_queue.AddTail(new CSelectNotifyObj(2, &id, static_cast<int>(r.value), -1, -1, -1, -1));
    m_updatePending = TRUE;
  } else if (r.level == 3 && (r.code == 0 || r.code == 2)) {
    InvalidateBlock(id);
  }
  if (m_updatePending) PostQueuedUpdates();
}

void CMultiWndView::Queue(int level, const MPOBJECTID& id, int value) {
  m_queue.AddTail(new CNotifyObj(level, &id, value));
  m_updatePending = TRUE;
}

void CMultiWndView::QueueTrackAdded(const MPOBJECTID& id) { Queue(1, id, 0); }
void CMultiWndView::QueueTrackChanged(const MPOBJECTID& id) { Queue(1, id, 1); }
void CMultiWndView::QueueBlockChanged(const MPOBJECTID& id) { Queue(2, id, 1); }
void CMultiWndView::QueueEventAdded(const MPOBJECTID& id) { Queue(3, id, 0); }

void CMultiWndView::OnTrackReplaced(const MPOBJECTID& oldId, const MPOBJECTID& newId) {
  OnTrackRemoved(oldId);
  QueueTrackAdded(newId);
}

void CMultiWndView::OnTrackRemoved(const MPOBJECTID& id) {
  CPlugDoc* doc = GetPlugDoc();
  if (doc && doc->m_posCurTrack == id.track) doc->m_posCurBlock = nullptr;
  for (CLaneRollWnd* lane : m_panes) {
    if (!lane->IsSourceTrack(id.track)) continue;
    lane->ResetAll();
    m_updatePending = TRUE;
  }
  m_queue.RemoveMatching(1, &id);
}

void CMultiWndView::OnBlockRemoved(const MPOBJECTID& id) {
  CPlugDoc* doc = GetPlugDoc();
  if (doc && doc->m_posCurTrack == id.track && doc->m_posCurBlock == id.block) doc->m_posCurBlock = nullptr;
  for (CLaneRollWnd* lane : m_panes) {
    if (!lane->IsAnySourceBlock(id.track, id.block)) continue;
    lane->ResetAll();
    m_updatePending = TRUE;
  }
  m_queue.RemoveMatching(2, &id);
}

void CMultiWndView::OnBlockMoved(const MPOBJECTID& oldId, const MPOBJECTID& newId) {
  CPlugDoc* doc = GetPlugDoc();
  if (doc && doc->m_posCurTrack == oldId.track && doc->m_posCurBlock == oldId.block)
    doc->SetCurrentBlock(newId.track, newId.block);
  for (CLaneRollWnd* lane : m_panes) {
    if (!lane->IsAnySourceBlock(oldId.track, oldId.block)) continue;
    lane->ResetAll();
    lane->SetSourceBlock(newId.track, newId.block);
    m_updatePending = TRUE;
  }
  m_queue.RemoveMatching(2, &oldId);
  Queue(2, newId, 0);
}

void CMultiWndView::OnEventRemoved(const MPOBJECTID& id) {
  for (CLaneRollWnd* lane : m_panes)
    if (lane->IsAnySourceBlock(id.track, id.block) && lane->RemoveItem(id.event)) m_updatePending = TRUE;
  m_queue.RemoveMatching(3, &id);
}

void CMultiWndView::OnEventReplaced(const MPOBJECTID& oldId, const MPOBJECTID& newId) {
  OnEventRemoved(oldId);
  QueueEventAdded(newId.event ? newId : oldId);
}

void CMultiWndView::PostQueuedUpdates() {
  if (!m_updatePosted && GetSafeHwnd() && PostMessage(WM_SECTION_QUEUE, 0, 0)) m_updatePosted = TRUE;
  m_updatePending = FALSE;
}

int CMultiWndView::ProcessQueue() {
  int result = m_updatePosted ? 1 : 0;
  m_updatePosted = FALSE;
  CPlugDoc* doc = GetPlugDoc();
  if (!doc) return 0;
  CDocAccess access(doc);
  if (!access.IsOpen()) return 0;
  for (POSITION p = m_queue.GetHeadPosition(); p;) {
    const CNotifyObj* hint = m_queue.GetNext(p);
    const bool select = dynamic_cast<const CSelectNotifyObj*>(hint) != nullptr;
    if (hint->m_kind == 1) {
      result |= select ? ApplyTrackSelect(hint) : hint->m_value ? ApplyTrackChanged(hint->m_ids) : ApplyTrackAdded(hint->m_ids);
    } else if (hint->m_kind == 2) {
      result |= select ? ApplyTrackSelect(hint) : hint->m_value ? ApplyBlockChanged(hint->m_ids) : ApplyBlockAdded(hint->m_ids);
    } else if (hint->m_kind == 3) {
      result |= select ? ApplyEventSelect(hint) : ApplyEventAdded(hint->m_ids);
    }
  }
  m_queue.RemoveAll();
  access.End();
  if (result) RefreshPanes();
  return result;
}

int CMultiWndView::ApplyBlockAdded(const MPOBJECTID& id) {
  for (CLaneRollWnd* lane : m_panes)
    if (lane->IsAnySourceBlock(id.track, id.block)) lane->BuildItems();
  return 1;
}

int CMultiWndView::ApplyEventAdded(const MPOBJECTID& id) {
  CPlugDoc* doc = GetPlugDoc();
  if (!doc) return 0;
  _MPBLOCKINFO block{};
  if (!doc->GetBlock(id.track, id.block, &block, 0)) return 0;
  const int64_t blockStart = block.start;
  FreeBlockRecord(&block);
  tagMPEVENT event{};
  if (!doc->GetEventEx(id.track, id.block, id.event, &event, 0)) return 0;
  const int64_t relative = event.time;
  int took = 0;
  for (CLaneRollWnd* lane : m_panes) {
    if (!lane->IsAnySourceBlock(id.track, id.block)) continue;
    int64_t start = blockStart;
    if (lane->m_block2 == id.block && lane->m_block1 && lane->m_block1 != id.block) {
      _MPBLOCKINFO first{};
      if (doc->GetBlock(lane->m_track1, lane->m_block1, &first, 0)) start = first.start;
      FreeBlockRecord(&first);
    }
    event.time = start + relative;
    if (lane->UpdateItem(id.event, 0, &event)) took = 1;
  }
  ClearEventRecord(&event);
  return took;
}

void CMultiWndView::InvalidateBlock(const MPOBJECTID& id) {
  for (CLaneRollWnd* lane : m_panes)
    if (lane->GetSafeHwnd() && (!id.track || lane->IsAnySourceBlock(id.track, id.block))) lane->Invalidate(FALSE);
}

void CMultiWndView::RefreshPanes() {
  for (CLaneRollWnd* lane : m_panes) lane->FlushInvalidRect();
}

void CMultiWndView::SetCurrentBlock(POSITION track, POSITION block) {
  if (CPlugDoc* doc = GetPlugDoc()) doc->SetCurrentBlock(track, block);
  for (CLaneRollWnd* lane : m_panes) lane->BuildItems();
}

// ---- scrolling and settings

void CMultiWndView::ScrollBy(int dx, int dy) {
  m_lastDx = dx;
  m_lastDy = dy;
  for (CLaneRollWnd* lane : m_panes) lane->ScrollBy(dx, dy);
  if (!m_panes.empty()) m_originX = m_panes.back()->m_originX;
  BuildGrid();
  for (CLaneRollWnd* lane : m_panes)
    if (lane->GetSafeHwnd()) lane->UpdateWindow();
}

void CMultiWndView::SetScrollOrigin(int x) {
  m_originX = x;
  BuildGrid();
  for (CLaneRollWnd* lane : m_panes) lane->SetOrigin(x, lane->m_originY, m_position);
}

void CMultiWndView::InvalidateRange(int a, int b, int c) {
  for (CLaneRollWnd* lane : m_panes) lane->TrackTimeRange(a, b, c);
}

void CMultiWndView::SetGrid(WORD index) {
  m_grid = index;
  for (CLaneRollWnd* lane : m_panes) {
    lane->m_grid = index;
    if (lane->GetSafeHwnd()) lane->Invalidate(FALSE);
  }
  BuildGrid();
}

void CMultiWndView::SetFollow(BYTE flag) {
  m_follow = flag;
  for (CLaneRollWnd* lane : m_panes) {
    lane->m_playScroll = flag;
    if (lane->GetSafeHwnd()) lane->Invalidate(FALSE);
  }
}

void CMultiWndView::SetHold(BYTE flag) {
  m_hold = flag;
  for (CLaneRollWnd* lane : m_panes) lane->m_scrollOff = flag;
}

// ---- the grid

void CMultiWndView::BuildGrid() {
  m_measureLines.clear();
  m_beatLines.clear();
  CPlugDoc* doc = GetPlugDoc();
  if (!doc) return;
  int startX = m_originX;
  if (m_lastDx < 0) startX = std::max(0, startX + m_lastDx);
  const int t = doc->QueryViews2(startX);
  if (t < 0) return;
  int m = 0, beat = 0;
  UINT tick = 0;
  if (!doc->TicksToPosition(t, &m, &beat, &tick, MPTIME_TICKS, 0)) return;
  const int w = GetClientWidth();
  int h = doc->QueryValue(m);
  int64_t measureTime = 0;
  if (!doc->PositionToTicks(m, 1, 0, &measureTime, MPTIME_TICKS, 0)) return;
  int x = doc->QueryViews1(static_cast<int>(measureTime));
  // An embedder that cannot place a time gives -1: nothing more can be placed.
  if (x < 0) return;
  x -= m_originX;
  // An embedder that places every later time at one x would keep the grid from ever reaching the
  // right edge: a long run of measures without width ends it (one or a few are real, squeezed).
  constexpr int kMaxStillMeasures = 256;
  int still = 0;
  while (x - h < w) {
    m_measureLines.push_back({x - h, m, 0, static_cast<int>(measureTime)});
    MPMETER meter{};
    int64_t nextTime = 0;
    if (!doc->GetMeter(static_cast<int>(measureTime), &meter) ||
        !doc->PositionToTicks(m + 1, 1, 0, &nextTime, MPTIME_TICKS, 0))
      return;
    const int nextX = doc->QueryViews1(static_cast<int>(nextTime));
    if (nextX < 0) return;
    const int x2 = nextX - m_originX;
    still = x2 > x ? 0 : still + 1;
    if (still >= kMaxStillMeasures) return;
    const int h2 = doc->QueryValue(m + 1);
    const int numerator = static_cast<int>(meter.numerator);
    const int beatWidth = numerator > 0 ? static_cast<int>((x2 - x - h2) / static_cast<double>(numerator) + 0.5) : 0;
    if (beatWidth > 10 && numerator > 0) {
      int bx = x;
      for (int i = 1; i <= numerator && bx <= w; ++i) {
        int64_t beatTime = 0;
        if (!doc->PositionToTicks(m, i, 0, &beatTime, MPTIME_TICKS, 0)) break;
        m_beatLines.push_back({bx, m, i, static_cast<int>(beatTime)});
        bx += beatWidth;
      }
    }
    ++m;
    h = h2;
    x = x2;
    measureTime = nextTime;
  }
}
