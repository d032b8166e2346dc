// The view of a section page that stacks its lanes top to bottom: one horizontal scroll origin,
// one play position and one grid of measure and beat lines for all of them, and every song
// notification routed to them. Edits are queued and worked off in one pass inside one read
// bracket when the view's own WM_USER+99 arrives, so a burst of edits costs one rebuild.
#pragma once

#include <memory>
#include <vector>

#include "framework/doc/PlugDoc.h"
#include "framework/section/LaneRollWnd.h"
#include "platform/afx/ui/Doc.h"

inline constexpr UINT WM_SECTION_REPAINT = WM_USER + 1, WM_SECTION_QUEUE = WM_USER + 99;

struct GridLine {
  int x;
  int measure;
  int beat;
  int time;
};

class CMultiWndView : public CView {
  DECLARE_DYNAMIC(CMultiWndView)
 public:
  CMultiWndView() = default;
  ~CMultiWndView() override;
  CMultiWndView(const CMultiWndView&) = delete;
  CMultiWndView& operator=(const CMultiWndView&) = delete;

  CPlugDoc* GetPlugDoc() const { return dynamic_cast<CPlugDoc*>(m_pDocument); }
  void OnDraw(CDC*) override {}
  void OnUpdate(CView* sender, LPARAM hint, CObject* hintObject) override;

  virtual void OnTrackEdit(const tagMPNOTIFY& r);
  virtual void OnBlockEdit(const tagMPNOTIFY& r);
  virtual void OnEventEdit(const tagMPNOTIFY& r);
  virtual void OnSelect(const tagMPNOTIFY& r);
  virtual void RefreshPanes();
  virtual void SetCurrentBlock(POSITION track, POSITION block);
  virtual void BuildGrid();
  virtual void QueueTrackAdded(const MPOBJECTID& id);
  virtual void OnTrackReplaced(const MPOBJECTID& oldId, const MPOBJECTID& newId);
  virtual void OnTrackRemoved(const MPOBJECTID& id);
  virtual void QueueTrackChanged(const MPOBJECTID& id);
  virtual int ApplyTrackAdded(const MPOBJECTID& id) { return 0; }
  virtual int ApplyTrackChanged(const MPOBJECTID& id) { return 0; }
  virtual void OnBlockRemoved(const MPOBJECTID& id);
  virtual void OnBlockMoved(const MPOBJECTID& oldId, const MPOBJECTID& newId);
  virtual void QueueBlockChanged(const MPOBJECTID& id);
  virtual int ApplyBlockAdded(const MPOBJECTID& id);
  virtual int ApplyBlockChanged(const MPOBJECTID& id) { return 0; }
  virtual int ApplyTrackSelect(const CNotifyObj* hint) { return 0; }
  virtual void OnEventRemoved(const MPOBJECTID& id);
  virtual void QueueEventAdded(const MPOBJECTID& id);
  virtual void OnEventReplaced(const MPOBJECTID& oldId, const MPOBJECTID& newId);
  virtual int ApplyEventAdded(const MPOBJECTID& id);
  virtual int ApplyEventSelect(const CNotifyObj* hint) { return 1; }
  virtual void InvalidateBlock(const MPOBJECTID& id);
  virtual int ProcessQueue();
  virtual void PostQueuedUpdates();
  virtual void ScrollBy(int dx, int dy);
  virtual void SetScrollOrigin(int x);
  virtual void InvalidateRange(int a, int b, int c);
  virtual void SetGrid(WORD index);
  virtual void SetFollow(BYTE flag);
  virtual void SetHold(BYTE flag);

  // Appends (owned) or takes a lane out of the list without deleting it.
  void AddPane(CLaneRollWnd* lane, bool atHead);
  bool DetachPane(CLaneRollWnd* lane);
  int GetClientWidth() const;

  std::vector<CLaneRollWnd*> m_panes;
  std::vector<GridLine> m_measureLines;
  std::vector<GridLine> m_beatLines;
  int m_originX = 0, m_originY = 0;
  int m_position = 0;
  WORD m_grid = 2;
  BYTE m_tool = 0, m_follow = 0, m_hold = 0, m_timeDisplay = 0, m_meterChanged = 0;
  int m_lastDx = 0, m_lastDy = 0;
  CNotifyObjList m_queue;
  BOOL m_updatePending = FALSE;
  BOOL m_updatePosted = FALSE;

 protected:
  void Queue(int level, const MPOBJECTID& id, int value);
  afx_msg void OnSize(UINT type, int cx, int cy);
  afx_msg BOOL OnEraseBkgnd(CDC* dc);
  afx_msg LRESULT OnPosition(WPARAM, LPARAM position);
  afx_msg LRESULT OnRepaintLanes(WPARAM, LPARAM);
  afx_msg LRESULT OnQueueMessage(WPARAM, LPARAM);
  afx_msg void OnDestroy();
  DECLARE_MESSAGE_MAP()
};
