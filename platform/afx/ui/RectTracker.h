// CRectTracker: a rectangle that answers which of its parts a point is on. Only the rectangle
// and HitTest are here; the border styles and handles other callers draw are not.
#pragma once

#include "platform/afx/ui/Geometry.h"

class CRectTracker {
 public:
  enum TrackerHit {
    hitNothing = -1,
    hitTopLeft = 0,
    hitTopRight = 1,
    hitBottomRight = 2,
    hitBottomLeft = 3,
    hitTop = 4,
    hitRight = 5,
    hitBottom = 6,
    hitLeft = 7,
    hitMiddle = 8,
  };

  CRectTracker() = default;
  CRectTracker(LPCRECT lpSrcRect, UINT nStyle) : m_rect(*lpSrcRect), m_nStyle(nStyle) {}
  virtual ~CRectTracker() = default;

  // hitMiddle for a point inside the rectangle (taken normalised, right and bottom outside),
  // else hitNothing.
  int HitTest(CPoint point) const;

  CRect m_rect;
  UINT m_nStyle = 0;
};
