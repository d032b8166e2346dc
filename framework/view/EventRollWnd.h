// The two layers every editor pane is built on. CDragRollWnd is a pane that takes drops: it
// keeps the outlines that show where dragged events would land and scrolls near an edge.
// CEventRollWnd binds a pane to the editor's document: mouse tools with one current tool, a time
// axis zoomed in ticks per pixel, a note-length grid, a time band and a rubber band, the play
// line, selecting and deleting events through the host, and a rectangle collected for one later
// repaint. Editors fill in hit testing, drawing and dragging.
#pragma once

#include <vector>

#include "framework/doc/PlugSysDoc.h"
#include "framework/view/RollWnd.h"
#include "platform/afx/List.h"
#include "platform/afx/ui/Ole.h"

class CDragRollWnd;
class CTool;

// Hands each drag step to the pane it is registered for.
class CPaneDropTarget : public COleDropTarget {
 public:
  explicit CPaneDropTarget(CDragRollWnd* pane) : m_pane(pane) {}
  DROPEFFECT OnDragEnter(CWnd* pWnd, COleDataObject* pDataObject, DWORD dwKeyState, CPoint point) override;
  DROPEFFECT OnDragOver(CWnd* pWnd, COleDataObject* pDataObject, DWORD dwKeyState, CPoint point) override;
  void OnDragLeave(CWnd* pWnd) override;
  BOOL OnDrop(CWnd* pWnd, COleDataObject* pDataObject, DROPEFFECT dropEffect, CPoint point) override;

 private:
  CDragRollWnd* m_pane;
};

class CDragRollWnd : public CRollWnd {
 public:
  CDragRollWnd() : m_dropTarget(this) {}
  ~CDragRollWnd() override = default;

  virtual DROPEFFECT OnDragEnter(COleDataObject* data, DWORD keyState, int x, int y);
  virtual DROPEFFECT OnDragOver(COleDataObject* data, DWORD keyState, int x, int y);
  // Erases the outlines of the drag.
  virtual void OnDragLeave();
  virtual BOOL OnDrop(COleDataObject* data, DROPEFFECT effect, int x, int y);
  virtual BOOL CanAcceptData(COleDataObject* data) { return FALSE; }
  virtual void SetDragSource(int flag) { m_dragSource = flag; }
  // Edge flags as the pane tracker's (1 left, 2 right, 4 top, 8 bottom).
  virtual void OnAutoScroll(BYTE edges) {}
  // Draws the outlines for a drag at (x, y) with DrawFocusRect and appends them to m_feedback.
  virtual void ShowDragFeedback(COleDataObject* data, int x, int y) {}

  CPaneDropTarget m_dropTarget;
  int m_dragSource = 0;
  // Outlines drawn during a drag, in pane coordinates.
  CList<CRect, const CRect&> m_feedback{10};

 protected:
  // Draws every outline again (which erases it) and empties the list.
  void EraseFeedback();
  afx_msg int OnCreate(LPCREATESTRUCT cs);
  afx_msg void OnDestroy();
  DECLARE_MESSAGE_MAP()
};

// What HitTest found, made with new and deleted by the caller; editors derive to add their own.
struct CRollHit {
  enum : DWORD {
    kLeftEdge = 0x1,
    kRightEdge = 0x2,
    kDraggable = 0x10,
    kPartMask = 0xFFFF,    // something was hit
    kSelectable = 0x20000  // a click selects the event
  };
  virtual ~CRollHit() = default;
  MPOBJECTID id{};
  DWORD flags = 0;
};

// The flag a tool adds to the mouse flags of HitTest for a button press.
inline constexpr UINT kHitPress = 0x1000;

class CEventRollWnd : public CDragRollWnd {
 public:
  explicit CEventRollWnd(CPlugSysDoc* document);
  ~CEventRollWnd() override;
  CEventRollWnd(const CEventRollWnd&) = delete;
  CEventRollWnd& operator=(const CEventRollWnd&) = delete;

  // Draws the play line and then the band; editors draw their contents first.
  void Draw(CDC* pDC, const CRect& clip) override;

  virtual BYTE GetTrackerEdges() { return 15; }
  virtual void DeselectAll();
  virtual void ClearDragFeedback();
  virtual void ClearRange() { ResetRange(); }
  virtual void ResetRange();
  virtual CRollHit* HitTest(UINT flags, int x, int y) { return nullptr; }
  virtual void ClickEmpty(int x, int y) {}
  virtual void DeleteSelection();
  virtual BOOL ClickHit(CRollHit* hit) { return FALSE; }
  // A tool's band ended with the button released.
  virtual void OnRangeSelected() {}
  // Starts the two-dimensional band at (x, y) (client coordinates), or spans it to there.
  virtual void TrackRubberBand(int x, int y);
  // Selects the event alone, or with MK_CONTROL in flags takes it out of the selection.
  virtual void SelectEvent(const MPOBJECTID* event, UINT flags);
  virtual void OnTimeRangeSelected() { OnRangeSelected(); }
  virtual int TimeToX(int ticks);
  virtual int XToTime(int x);
  virtual void SetZoom(WORD ticksPerPixel);
  virtual void SetDisplayFlag(short value);
  virtual void SetPlayPosition(int ticks);
  // phase 0 start, 1 move, 2 end, 3 cancel; x in client coordinates.
  virtual void TrackTimeRange(int x, int y, int phase);
  virtual COleDataSource* CreateDragSource(CRollHit* hit) { return nullptr; }
  virtual void FlushInvalidRect();
  virtual void DrawRange(CDC* pDC, const CRect& clip);
  // Draws the play line at x (pane coordinates) on the window, which erases one drawn there;
  // with both also at the current play-line x.
  virtual void XorPlayLine(int x, const CRect& clip, BOOL both);
  virtual void DrawPlayLine(CDC* pDC, const CRect& clip);
  // The play line itself at window x, in XOR so that drawing it again takes it away: a line in
  // the background XOR 0x4BB4FF with one in the background XOR 0x918585 right of it.
  virtual void DrawPlayMark(CDC* pDC, int x, int top, int bottom);
  virtual COLORREF GetRangeColour() { return m_background ^ 0xD5FF00; }

  // The tool at index becomes current; outside the array the first. Null with no tools.
  CTool* SelectTool(int index);
  BOOL IsCurrentTool(int index) const;
  int SnapToGrid(int ticks);
  // The grid's length in ticks at a time; 0 when the meter cannot be read.
  int GetGridTicks(int ticks);
  // The band in client coordinates, clipped to the client area.
  CRect GetRangeRect();
  // For OnDragOver: near an edge that scrolls the outlines go and the pane scrolls; elsewhere
  // the outlines are shown.
  void DragAutoScroll(COleDataObject* data, int x, int y);

  CRect m_pending{0, 0, 0, 0};
  std::vector<CTool*> m_tools;
  CTool* m_currentTool = nullptr;
  CPlugSysDoc* m_pDoc;
  WORD m_zoom = 8;
  short m_displayFlag = 1;
  WORD m_grid = 3;
  CRect m_range{-1, -1, -1, -1};
  CPoint m_anchor{-1, -1};
  int m_startTime = 0;
  BOOL m_playScroll = FALSE;
  int m_playLineX = 0;
  int m_playTime = 0;

 protected:
  // The band's visible part for invalidation: the range moved by the scroll origin.
  CRect VisibleRange() const;
  int SnappedX(int x);
  afx_msg void OnLButtonDown(UINT flags, CPoint point);
  afx_msg BOOL OnSetCursor(CWnd* pWnd, UINT hitTest, UINT message);
  DECLARE_MESSAGE_MAP()
};
