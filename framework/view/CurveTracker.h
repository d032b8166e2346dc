// The pen's shapes over a value area: while the pen is dragged the shape is drawn as a rubber band
// from the press point to the cursor; after the release the shape gives a value for every
// horizontal position between its two ends. Six shapes: line, freehand, square-root curve,
// square curve, one sine period and random values.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <vector>

#include "framework/view/PaneTracker.h"
#include "platform/afx/ui/Gdi.h"

// The pen shapes in the order of their commands (33100 + shape); the points shape comes after
// them, offered by the sections' own numbering only.
enum PenShape : BYTE { kPenLine = 0, kPenFreehand, kPenRoot, kPenSquare, kPenSine, kPenRandom, kPenShapeCount,
                       kPenPoints = kPenShapeCount + 1 };

class CCurveTracker : public CPaneTracker {
 public:
  CCurveTracker(CRollWnd* pane, ScrollCallback scroll);

  // Erases the shape drawn last, draws it to the cursor and reports the offset.
  int OnMove(int* feedbackShown, POINT* start) override;
  // Tracks from `start` (client coordinates) until the button is released (TRUE) or the drag is
  // cancelled; `end` receives the cursor in client coordinates.
  virtual BOOL Begin(POINT* start, POINT* end);
  // Prepares Evaluate for x0..x1 with the values y0 at x0 and y1 at x1.
  virtual void SetRange(int x0, int x1, int y0, int y1) {}
  // The shape's value at x (truncated toward zero).
  virtual int Evaluate(int x) = 0;
  // Draws the shape from the start point to the start plus (dx, dy), relative to the scroll origin.
  virtual void Draw(CDC* dc, int dx, int dy) = 0;
  // The feedback: the shape in blue with the pen inverting what it covers, so a second drawing
  // erases the first.
  void DrawFeedback(int dx, int dy);

  // The press point in content coordinates.
  CPoint m_startPoint;
  CSize m_lastOffset;
  bool m_shown = false;

 protected:
  CPoint Origin() const;
};

// The points through which the square (`root` false) or square-root curve is drawn for an offset
// (dx, dy): 60 from 60 pixels across, else 9, relative to the start point.
std::vector<CPoint> CurveDrawPoints(bool root, int dx, int dy);
// The 97 points of one sine period drawn from `start` over the offset (dx, dy).
std::vector<CPoint> SineDrawPoints(CPoint start, int dx, int dy, BYTE period = 48);

class CLineTracker : public CCurveTracker {
 public:
  using CCurveTracker::CCurveTracker;
  void SetRange(int x0, int x1, int y0, int y1) override;
  int Evaluate(int x) override;
  void Draw(CDC* dc, int dx, int dy) override;

 private:
  double m_slope = 0, m_intercept = 0;
};

// The square (y grows with the distance squared) and square-root curves.
class CPowerCurveTracker : public CCurveTracker {
 public:
  CPowerCurveTracker(CRollWnd* pane, ScrollCallback scroll, bool root) : CCurveTracker(pane, scroll), m_root(root) {}
  void SetRange(int x0, int x1, int y0, int y1) override;
  int Evaluate(int x) override;
  void Draw(CDC* dc, int dx, int dy) override;

 private:
  bool m_root;
  int m_x0 = 0, m_y0 = 0;
  double m_k = 0;
};

class CSineCurveTracker : public CCurveTracker {
 public:
  using CCurveTracker::CCurveTracker;
  void SetRange(int x0, int x1, int y0, int y1) override;
  int Evaluate(int x) override;
  void Draw(CDC* dc, int dx, int dy) override;

 private:
  BYTE m_period = 48;
  int m_x0 = 0, m_x1 = 0, m_y0 = 0;
  double m_amplitude = 0;
};

class CRandomTracker : public CCurveTracker {
 public:
  using CCurveTracker::CCurveTracker;
  void SetRange(int x0, int x1, int y0, int y1) override;
  int Evaluate(int x) override;
  void Draw(CDC* dc, int dx, int dy) override;

 private:
  int m_lower = 0, m_upper = 0;
};

// Freehand: the cursor's path, drawn as filled columns down to the target area's bottom, becomes
// the shape, rescaled so that its ends meet the two end values.
class CPointTracker : public CCurveTracker {
 public:
  // dots: the path is shown as its points instead of columns.
  CPointTracker(CRollWnd* pane, ScrollCallback scroll, const RECT& target, bool dots = false)
      : CCurveTracker(pane, scroll), m_target(target), m_dots(dots) {}
  BOOL Begin(POINT* start, POINT* end) override;
  int OnTick(int lastMove) override;
  void SetRange(int x0, int x1, int y0, int y1) override;
  int Evaluate(int x) override;
  void Draw(CDC* dc, int dx, int dy) override;

  // Adds a point of the path (content coordinates) and draws its column when `dc` is given.
  void Record(CPoint point, CDC* dc);
  // After tracking: the path's leftmost and rightmost points become the ends (content
  // coordinates); the end values u (left) and v (right) are taken from them.
  void FindEnds(POINT* start, POINT* end);

 private:
  CRect m_target;
  bool m_dots;
  std::vector<CPoint> m_raw;
  std::map<int, int> m_resampled;
  int m_x0 = 0, m_x1 = 0, m_y0 = 0;
  int m_u = 0, m_v = 0;
  int m_extent = 0;
};

// The tracker of a pen shape for a drag in `pane`; the left and right edges scroll through
// `scroll`, each move reports the offset to `move`; `target` bounds the freehand columns. Null
// for an unknown shape or when it cannot be made.
std::unique_ptr<CCurveTracker> CreateCurveTracker(BYTE shape, CRollWnd* pane, const RECT& target,
                                                  CPaneTracker::ScrollCallback scroll,
                                                  CPaneTracker::MoveCallback move);

// What the frame around a value area offers it: the tracker of the pen shape its bar chose (null
// when none can be made) and its status line, where a drag shows where it is. The program's main
// frame answers it.
class IPenTrackerFrame {
 public:
  virtual std::unique_ptr<CCurveTracker> CreatePenTracker(CRollWnd* pane, const RECT& target,
                                                          CPaneTracker::ScrollCallback scroll,
                                                          CPaneTracker::MoveCallback move) const = 0;
  virtual void SetStatusText(int pane, LPCTSTR text) = 0;
  // The interval of the frame's draw/edit bar, in ticks at the display resolution.
  virtual int GetEditInterval() const { return 480; }

 protected:
  ~IPenTrackerFrame() = default;
};
