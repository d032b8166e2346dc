#include "framework/section/LaneRollWnd.h"

void CLaneRollWnd::BuildItems() {
  m_items.clear();
  ResetDrawCache();
}

CLaneRollWnd::Node CLaneRollWnd::AddItem(const tagMPEVENT*, POSITION, int) {
  ResetDrawCache();
  return m_items.end();
}

BOOL CLaneRollWnd::RemoveItem(POSITION event) {
  const Node node = FindItem(event);
  if (node == m_items.end()) return FALSE;
  ResetDrawCache();
  AddPending(GetItemRect(&*node));
  m_items.erase(node);
  return TRUE;
}

BOOL CLaneRollWnd::UpdateItem(POSITION event, int, const tagMPEVENT* record) {
  const Node node = FindItem(event);
  const BOOL accepted = record && AcceptsEvent(record);
  if (node != m_items.end()) {
    AddPending(GetItemRect(&*node));
    ResetDrawCache();
    if (!accepted) m_items.erase(node);
    return TRUE;
  }
  if (!accepted) return FALSE;
  const Node added = AddItem(record, event, 0);
  if (added != m_items.end()) AddPending(GetItemRect(&*added));
  ResetDrawCache();
  return TRUE;
}

BOOL CLaneRollWnd::ReplaceItem(POSITION oldEvent, POSITION newEvent, const tagMPEVENT* record) {
  ResetDrawCache();
  RemoveItem(oldEvent);
  AddItem(record, newEvent, 0);
  return TRUE;
}

void CLaneRollWnd::ResetAll() {
  m_items.clear();
  ResetDrawCache();
  if (GetSafeHwnd()) GetClientRect(&m_pending);
  m_block1 = nullptr;
  m_block2 = nullptr;
}

void CLaneRollWnd::SetSourceBlock(POSITION track, POSITION block) {
  m_track1 = track;
  m_block1 = block;
}

CRect CLaneRollWnd::GetItemRect(const CLaneItem*) {
  CRect r(0, 0, 0, 0);
  if (GetSafeHwnd()) GetClientRect(&r);
  return r;
}

CLaneRollWnd::Node CLaneRollWnd::FindItem(POSITION event) {
  for (Node n = m_items.begin(); n != m_items.end(); ++n)
    if (n->event == event) return n;
  return m_items.end();
}

const CLaneItem* CLaneRollWnd::GetItemAt(int index) const {
  if (index < 0) return nullptr;
  for (const CLaneItem& item : m_items)
    if (index-- == 0) return &item;
  return nullptr;
}

void CLaneRollWnd::SetOrigin(int x, int y, int time) {
  m_originX = x < 0 ? 0 : x;
  m_originY = y < 0 ? 0 : y;
  m_playTime = time;
  m_playLineX = TimeToX(time);
  ResetDrawCache();
  if (GetSafeHwnd()) Invalidate(TRUE);
}

BOOL CLaneRollWnd::IsSourceTrack(POSITION track) const { return track && (track == m_track1 || track == m_track2); }

BOOL CLaneRollWnd::IsSourceBlock(POSITION track, POSITION block) const {
  return track && block && track == m_track1 && block == m_block1;
}

BOOL CLaneRollWnd::IsAnySourceBlock(POSITION track, POSITION block) const {
  return track && block && ((track == m_track1 && block == m_block1) || (track == m_track2 && block == m_block2));
}

void CLaneRollWnd::ResetDrawCache() {
  m_drawStart = m_items.end();
  m_drawMinTime = 0x7FFFFFFF;
  m_drawStartX = 0;
}

void CLaneRollWnd::AddPending(const CRect& r) {
  if (r.IsRectEmpty()) return;
  if (m_pending.IsRectEmpty()) m_pending = r;
  else m_pending.UnionRect(&m_pending, &r);
}
