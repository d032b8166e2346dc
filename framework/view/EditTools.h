// The mouse tools of an editor pane: what a press means (select, drag, draw, erase, join, cut or
// paint). A tool knows nothing of notes or controllers; it calls the pane's operations, to which
// each editor gives their meaning. The pane owns its tools and hands presses and cursor requests
// to the current one.
#pragma once

#include "framework/view/EventRollWnd.h"
#include "platform/afx/Object.h"

class CTool : public CObject {
  DECLARE_DYNAMIC(CTool)
 public:
  // A tool showing the cursor resource `cursorId` of the module's resources.
  CTool(CEventRollWnd* pane, UINT cursorId);
  // A tool showing a system cursor (IDC_...).
  CTool(CEventRollWnd* pane, LPCSTR systemCursor);
  ~CTool() override = default;

  virtual void OnLButtonDown(UINT flags, int x, int y);
  virtual void OnMouseMove(UINT flags, int x, int y);
  virtual void SetCursor();

  CEventRollWnd* m_pane;
  UINT m_cursorId = 0;
  LPCSTR m_systemCursor = nullptr;
  // A cursor the editor made itself; shown in place of the two above when set.
  HCURSOR m_cursor = nullptr;

 protected:
  // Tracks a band from the cursor with the pane's tracker edges; on a release the pane hears
  // OnRangeSelected. The band is cleared afterwards.
  void TrackBand();
  // Offers the hit's drag source; TRUE when a drop took it.
  BOOL StartDrag(CRollHit* hit);
  // Clears the band and hit-tests a press.
  CRollHit* PressHit(UINT flags, int x, int y);
};

class CPenTool : public CTool {
  DECLARE_DYNAMIC(CPenTool)
 public:
  CPenTool(CEventRollWnd* pane, UINT cursorId) : CTool(pane, cursorId) {}
  void OnLButtonDown(UINT flags, int x, int y) override;
  void OnMouseMove(UINT flags, int x, int y) override;
  // Shows what lies under the cursor.
  void SetCursor() override;
  virtual void SetCursorForHit(CRollHit* hit);
};

class CArrowTool : public CTool {
  DECLARE_DYNAMIC(CArrowTool)
 public:
  CArrowTool(CEventRollWnd* pane, LPCSTR systemCursor) : CTool(pane, systemCursor) {}
  void OnLButtonDown(UINT flags, int x, int y) override;
  // Waits for the second mouse move after a press (TRUE, with 1 horizontal or 2 vertical in
  // direction); Esc, a release, a right button, a lost capture or a quit end it with FALSE.
  virtual BOOL TrackDrag(int* direction);
};

class CEraserTool : public CTool {
  DECLARE_DYNAMIC(CEraserTool)
 public:
  CEraserTool(CEventRollWnd* pane, UINT cursorId) : CTool(pane, cursorId) {}
  void OnLButtonDown(UINT flags, int x, int y) override;
};

class CGlueTool : public CTool {
  DECLARE_DYNAMIC(CGlueTool)
 public:
  using JoinOp = int (CEventRollWnd::*)();
  CGlueTool(CEventRollWnd* pane, UINT cursorId, JoinOp join) : CTool(pane, cursorId), m_join(join) {}
  void OnLButtonDown(UINT flags, int x, int y) override;
  // The press as OnLButtonDown, answering the join operation's result (0 without one).
  int Press(UINT flags, int x, int y);
  JoinOp m_join;
};

class CScissorsTool : public CTool {
  DECLARE_DYNAMIC(CScissorsTool)
 public:
  using CutOp = void (CEventRollWnd::*)(int x, int y);
  CScissorsTool(CEventRollWnd* pane, UINT cursorId, CutOp cut) : CTool(pane, cursorId), m_cut(cut) {}
  void OnLButtonDown(UINT flags, int x, int y) override;
  CutOp m_cut;
};

class CBrushTool : public CTool {
  DECLARE_DYNAMIC(CBrushTool)
 public:
  // phase 1 begin, 2 end.
  using PhaseOp = void (CEventRollWnd::*)(int phase);
  using PaintOp = void (CEventRollWnd::*)(int x, int y);
  CBrushTool(CEventRollWnd* pane, UINT cursorId, PhaseOp phase, PaintOp paint)
      : CTool(pane, cursorId), m_phase(phase), m_paint(paint) {}
  void OnLButtonDown(UINT flags, int x, int y) override;
  PhaseOp m_phase;
  PaintOp m_paint;
};
