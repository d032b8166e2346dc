// The block area's arrow: a press drags a block's edge, drags the selected blocks as drag and
// drop, selects the block it hits or bands over empty space. The pane does each of them; the
// tool only decides which and in what order.
#pragma once

#include "framework/view/EditTools.h"

class CTrkBlkRoll;

class CTrkArrowTool : public CArrowTool {
  DECLARE_DYNAMIC(CTrkArrowTool)
 public:
  explicit CTrkArrowTool(CEventRollWnd* pane) : CArrowTool(pane, IDC_ARROW) {}
  void OnLButtonDown(UINT flags, int x, int y) override;
  // The sizing cursor over a block's edge, the arrow elsewhere.
  void OnMouseMove(UINT flags, int x, int y) override;
  void SetCursor() override;

 private:
  void SetCursorForHit(const CRollHit* hit);
};
