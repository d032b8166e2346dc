// The lanes of the conductor-track section. A CCondTrackLane shows the events of one kind of
// the conductor block as labels at their times (its x is the embedding editor's), selects,
// drags, drops, inserts and erases them with the framework's tools and opens their edit pages;
// the kinds only say which events they take, how a label reads and which page opens. The loop
// lane shows and sets the song's loop; the position ruler shows the grid's labels and the
// song-position pointer and locates the song.
#pragma once

#include "framework/section/LaneRollWnd.h"
#include "framework/view/EventTransform.h"
#include "interfaces/ZWDatabase.h"
#include "plugins/condtrack/CondTrackDoc.h"
#include "platform/afx/ui/Gdi.h"

class CCondTrackView;

// A lane's hit: the event and its time.
struct CLaneHit : public CRollHit {
  int x = 0, y = 0;
  int time = 0;
};

class CCondTrackLane : public CLaneRollWnd {
 public:
  CCondTrackLane(CCondTrackDoc* doc, CCondTrackView* view, BYTE metaType);
  ~CCondTrackLane() override;

  CCondTrackDoc* Doc() const { return m_doc; }

  int TimeToX(int ticks) override;
  int XToTime(int x) override;
  void ScrollBy(int dx, int dy) override;
  void SetSourceBlock(POSITION track, POSITION block) override;
  BOOL AcceptsEvent(const tagMPEVENT* record) override;
  void BuildItems() override;
  Node AddItem(const tagMPEVENT* record, POSITION event, int flag) override;
  CRect GetItemRect(const CLaneItem* item) override;
  void Draw(CDC* dc, const CRect& clip) override;
  // A lane's play line is the one line, without the panes' second line beside it.
  void DrawPlayMark(CDC* dc, int x, int top, int bottom) override;
  virtual void DrawItems(CDC* dc, const CRect& rect);
  virtual CString GetLabel(const tagMPEVENT* record) { return CString(); }
  CRollHit* HitTest(UINT flags, int x, int y) override;
  BYTE GetTrackerEdges() override { return 3; }
  void TrackRubberBand(int x, int y) override { DragRange(x); }
  void OnRangeSelected() override { SelectRange(); }
  void ResetRange() override;
  void ClickEmpty(int x, int y) override { InsertAt(x, y); }
  void OnAutoScroll(BYTE edges) override { SyncScroll(edges); }
  COleDataSource* CreateDragSource(CRollHit* hit) override;
  void SetDragSource(int flag) override;
  BOOL CanAcceptData(COleDataObject* data) override;
  DROPEFFECT OnDragEnter(COleDataObject* data, DWORD keyState, int x, int y) override;
  DROPEFFECT OnDragOver(COleDataObject* data, DWORD keyState, int x, int y) override;
  BOOL OnDrop(COleDataObject* data, DROPEFFECT effect, int x, int y) override;
  void ShowDragFeedback(COleDataObject* data, int x, int y) override;
  void OnHint(const tagMPNOTIFY* record) override;

  // The pencil on empty space: the kind's edit page for a new event at the snapped time.
  virtual void InsertAt(int x, int y);
  // A double click on the lane: the kind's edit page on the event there, or a new one.
  virtual void OnEditAt(int time, POSITION event);
  void SelectRange();
  void DragRange(int x);
  void ClearRangeEverywhere();
  void SyncScroll(BYTE flags);
  BOOL PasteAt(COleDataObject* data, DROPEFFECT effect, int time);
  // Points the transform at the lane's source block.
  void OnOwnBlock(CCondTrackTransform& transform) const;
  // -1 when no edit could be opened; else 1 with the event hit (or none) and its time.
  int GetHitForEdit(UINT flags, int x, int y, POSITION* event, int* time);
  void ShowTimeAt(int ticks);
  int SnappedTimeAt(int x);
  // The label's width in the lane's font.
  int LabelWidth(CDC* dc, const CString& text);

  CFont m_labelFont;
  int m_labelHeight = 12;
  BYTE m_metaType;
  int m_lastDropTime = -1;
  int m_rangeAnchor = -1;
  CCondTrackView* m_view;
  // The view's entry that opens the kind's edit page; none for the loop lane and the ruler.
  void (CCondTrackView::*m_edit)(int time, POSITION event) = nullptr;
  CClipFormat m_clipFormat;

 protected:
  CCondTrackDoc* m_doc;
  afx_msg int OnCreate(LPCREATESTRUCT cs);
  afx_msg void OnContextMenu(CWnd* wnd, CPoint point);
  afx_msg void OnMouseMove(UINT flags, CPoint point);
  afx_msg void OnHScroll(UINT code, UINT pos, CScrollBar* bar);
  afx_msg void OnLButtonDblClk(UINT flags, CPoint point);
  DECLARE_MESSAGE_MAP()
};

class CTempoLane : public CCondTrackLane {
 public:
  CTempoLane(CCondTrackDoc* doc, CCondTrackView* view);
  CString GetLabel(const tagMPEVENT* record) override;
};

class CTimeSigLane : public CCondTrackLane {
 public:
  CTimeSigLane(CCondTrackDoc* doc, CCondTrackView* view);
  CString GetLabel(const tagMPEVENT* record) override;
};

class CMarkerLane : public CCondTrackLane {
 public:
  CMarkerLane(CCondTrackDoc* doc, CCondTrackView* view);
  CString GetLabel(const tagMPEVENT* record) override;
};

class CChordLane : public CCondTrackLane {
 public:
  CChordLane(CCondTrackDoc* doc, CCondTrackView* view);
  ~CChordLane() override;
  BOOL AcceptsEvent(const tagMPEVENT* record) override;
  CString GetLabel(const tagMPEVENT* record) override;
  IZWDatabase* m_database = nullptr;
};

class CRepeatLane : public CCondTrackLane {
 public:
  CRepeatLane(CCondTrackDoc* doc, CCondTrackView* view);
  BOOL AcceptsEvent(const tagMPEVENT* record) override;
  CString GetLabel(const tagMPEVENT* record) override;
};

class CLoopLane : public CCondTrackLane {
 public:
  CLoopLane(CCondTrackDoc* doc, CCondTrackView* view) : CCondTrackLane(doc, view, 0) {}
  void BuildItems() override {}
  BOOL AcceptsEvent(const tagMPEVENT*) override { return FALSE; }
  void OnHint(const tagMPNOTIFY* record) override;
  void DrawItems(CDC* dc, const CRect& rect) override;

 protected:
  afx_msg void OnLButtonDown(UINT flags, CPoint point);
  DECLARE_MESSAGE_MAP()
};

class CPositionRuler : public CCondTrackLane {
 public:
  CPositionRuler(CCondTrackDoc* doc, CCondTrackView* view) : CCondTrackLane(doc, view, 0) {}
  void BuildItems() override {}
  BOOL AcceptsEvent(const tagMPEVENT*) override { return FALSE; }
  void Draw(CDC* dc, const CRect& clip) override;
  void SetPlayPosition(int ticks) override;
  // The ruler's play mark is its pointer, at x (window coordinates), in XOR: twice leaves the
  // ruler as it was.
  void DrawPlayMark(CDC* dc, int x, int top, int bottom) override;

 protected:
  afx_msg void OnLButtonDown(UINT flags, CPoint point);
  afx_msg void OnLButtonDblClk(UINT flags, CPoint point);
  DECLARE_MESSAGE_MAP()
};
