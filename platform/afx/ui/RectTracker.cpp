/*
 * Hit-tests a normalised copy of the rectangle, leaving m_rect's own corners as given.
 */
#include "platform/afx/ui/RectTracker.h"

int CRectTracker::HitTest(CPoint point) const {
  CRect r = m_rect;
  r.NormalizeRect();
  return r.PtInRect(point) ? hitMiddle : hitNothing;
}
