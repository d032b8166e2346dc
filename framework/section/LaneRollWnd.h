// The lane base of the sections' multi-pane views: an event pane that keeps one item per song
// event it shows (time and event handle, in time order), the block those events belong to (and
// a second block, for a lane that also shows a link block's source), and where its last
// painting started, so that a repaint of the right part need not walk from the first item.
#pragma once

#include <list>

#include "framework/view/EventRollWnd.h"
#include "platform/afx/String.h"

// What a lane keeps of one event: its time and handle, and what the lane's kind reads from it to
// draw without asking the song again (a value, a length, a few bytes, a text).
struct CLaneItem {
  int time;
  POSITION event;
  int value = 0;
  int length = 0;
  BYTE bytes[4] = {};
  CString text;
};

class CLaneRollWnd : public CEventRollWnd {
 public:
  using ItemList = std::list<CLaneItem>;
  using Node = ItemList::iterator;

  explicit CLaneRollWnd(CPlugSysDoc* document) : CEventRollWnd(document) {}
  ~CLaneRollWnd() override = default;

  // The base empties the list and forgets where painting started.
  virtual void BuildItems();
  // The item of an accepted event, filed in time order; end() when none was made.
  virtual Node AddItem(const tagMPEVENT* record, POSITION event, int flag);
  virtual BOOL RemoveItem(POSITION event);
  // An added or changed event: its item repainted, made or dropped as the lane now takes it.
  virtual BOOL UpdateItem(POSITION event, int unused, const tagMPEVENT* record);
  virtual BOOL ReplaceItem(POSITION oldEvent, POSITION newEvent, const tagMPEVENT* record);
  virtual void OnHint(const tagMPNOTIFY* record) {}
  // Drops every item and both source blocks (their tracks stay); the whole lane is pending.
  virtual void ResetAll();
  virtual void SetSourceBlock(POSITION track, POSITION block);
  virtual BOOL AcceptsEvent(const tagMPEVENT* record) { return FALSE; }
  // What to repaint for an item; the whole client area by default.
  virtual CRect GetItemRect(const CLaneItem* item);

  Node FindItem(POSITION event);
  Node NoItem() { return m_items.end(); }
  // Origin and play position at once; the whole lane is repainted.
  void SetOrigin(int x, int y, int time);
  BOOL IsSourceTrack(POSITION track) const;
  BOOL IsSourceBlock(POSITION track, POSITION block) const;
  BOOL IsAnySourceBlock(POSITION track, POSITION block) const;
  void ResetDrawCache();
  // Unites r with the pending repaint.
  void AddPending(const CRect& r);
  int GetItemCount() const { return static_cast<int>(m_items.size()); }
  const CLaneItem* GetItemAt(int index) const;

  ItemList m_items;
  // Where the last painting started: the node, the smallest time seen and the x.
  Node m_drawStart = m_items.end();
  int m_drawMinTime = 0x7FFFFFFF;
  int m_drawStartX = 0;
  POSITION m_track1 = nullptr, m_block1 = nullptr;
  POSITION m_track2 = nullptr, m_block2 = nullptr;
  // A fixed height for the view's layout; 0 keeps the window's own.
  int m_fixedHeight = 0;
  // Set on every lane while a drag that started in one of them runs.
  BYTE m_internalDrag = 0;
};
