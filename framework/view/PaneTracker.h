// The mouse-capture loop of a pane's drag: it reports the cursor to a move callback and, while
// the cursor lies beyond an edge of the tracked area that may scroll, asks a scroll callback to
// scroll the pane every 100 ms. A button release ends it (TRUE); a right button, a lost capture
// or a quit cancels it (FALSE; a quit is posted again for the loop outside).
#pragma once

#include "framework/view/RollWnd.h"

class CPaneTracker {
 public:
  enum : BYTE { kLeft = 1, kRight = 2, kTop = 4, kBottom = 8 };
  using ScrollCallback = int (*)(CRollWnd* pane, BYTE edges);
  using MoveCallback = int (*)(CRollWnd* pane, int x, int y);

  CPaneTracker(CRollWnd* pane, const CRect& area, BYTE edgeMask, ScrollCallback scroll, MoveCallback move);
  virtual ~CPaneTracker() = default;

  virtual int OnMove(int* feedbackShown, POINT* start);
  virtual int OnTick(int lastMove);

  BOOL Track(int x, int y, POINT* end);
  BOOL TrackFrom(POINT* start);
  BOOL CheckLeave(POINT* cursor);
  BYTE GetEdgeFlags();

  ScrollCallback m_scroll;
  MoveCallback m_move;
  CRollWnd* m_pane;
  CRect m_area;
  UINT_PTR m_timer = 0;
  BYTE m_edgeMask;
  CPoint m_start;
  CPoint m_startOrigin;
  int m_lastX = 0;
  int m_lastY = 0;
  int m_feedbackShown = 0;

 protected:
  CPoint CursorInPane() const;
  // Hands a tracked point to the move callback; trackers that report elsewhere override it.
  virtual void Report(int x, int y) {
    if (m_move) m_move(m_pane, x, y);
  }

 private:
  BOOL Loop();
};

// The edit tools' tracker: the move callback sees every cursor position, and after each scroll
// step the position again.
class CToolTracker : public CPaneTracker {
 public:
  using CPaneTracker::CPaneTracker;
  int OnMove(int* feedbackShown, POINT* start) override;
  int OnTick(int lastMove) override;
};
