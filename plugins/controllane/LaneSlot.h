// One row of the control section: the lane header on the left and the lane on the right; the
// factory that makes the lane of a kind; the row's placement.
#pragma once

#include "plugins/controllane/CtrlDoc.h"
#include "platform/afx/ui/Wnd.h"

class CCtrlVw;
class CLaneHeader;
class CLaneWnd;

// The lanes that show messages rather than values (voice, system exclusive, lyrics); null for
// any other kind.
CLaneWnd* CreateEventLane(int kind, CCtrlDoc* doc);

class CLaneSlot {
 public:
  CLaneSlot() = default;
  virtual ~CLaneSlot();
  CLaneSlot(const CLaneSlot&) = delete;
  CLaneSlot& operator=(const CLaneSlot&) = delete;

  // The header, the lane of kind at (headerWidth, top, rowWidth, top + height) and the header
  // window; FALSE when the lane cannot be made.
  BOOL Create(CCtrlVw* view, CCtrlDoc* doc, int headerWidth, int rowWidth, int top, int height, int kind);
  // The lane of another kind in place of the old one (which stays when none can be made).
  BOOL SetLaneKind(CCtrlVw* view, CCtrlDoc* doc, int kind, const CRect& laneRect);
  // The lane of a kind, bound to the document's current block; null for a kind without lane,
  // a parameter the header has no definition of, or no memory.
  static CLaneWnd* CreateLane(int kind, CCtrlDoc* doc, const CLaneHeader* header);
  void DestroyLane();
  int GetLaneHeight() const;
  // The row: the lane's rectangle in the view with the left edge at 0.
  BOOL GetLaneRect(RECT* out) const;
  void MoveSlot(const CRect& row);
  void SetHeaderWidth(int x, const CRect& row);

  CLaneHeader* m_header = nullptr;
  CLaneWnd* m_lane = nullptr;
  // The row's rectangle in the view (the header and the lane side by side).
  CRect m_row{0, 0, 0, 0};
};
