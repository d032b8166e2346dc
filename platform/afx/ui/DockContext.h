// The drag tracker of a dockable bar: dragging a bar between the frame's dock bars and its
// floating frame, and the double click that toggles between its last docked and floating
// places.
#pragma once

#include "platform/afx/ui/ControlBar.h"

class CDockContext {
 public:
  explicit CDockContext(CControlBar* pBar);
  virtual ~CDockContext();

  // Starts a drag at a screen point and tracks the mouse until the button is released (the bar
  // docks or floats where the outline is), Escape or the right button cancels, or a quit
  // message arrives (it is posted again). Nothing starts while another window has captured
  // the mouse.
  virtual void StartDrag(CPoint pt);
  // Re-docks a floating bar at its last docked place, or floats a docked one at its last
  // floating position (the bar's docked position when it never floated).
  virtual void ToggleDocking();

  // The steps of a drag; derived trackers change them.
  virtual void Move(CPoint pt);
  virtual void EndDrag();
  void OnKey(int nChar, BOOL bDown);
  void InitLoop();
  void CancelLoop();
  // The tracking loop: TRUE when the drag ended with the button released.
  virtual BOOL Track();
  // Called once the outlines are laid out, before the tracking loop; nothing here.
  virtual void AdjustOutlines() {}
  // Whether the loop runs a message it does not handle itself (timers, for trackers that
  // stop them while they drag).
  virtual BOOL DispatchesDuringDrag(const MSG& msg) { return TRUE; }
  // Shows or removes the drag outline (only remembered here: outlines are not drawn on the
  // desktop).
  virtual void DrawFocusRect(BOOL bRemoveRect = FALSE);
  // The side dock style under the outline (a CBRS_ALIGN_ bit), 0 over none.
  DWORD CanDock();
  CDockBar* GetDockBar(DWORD dwOverDockStyle);

  CPoint m_ptLast;
  CRect m_rectLast;
  CSize m_sizeLast;
  BOOL m_bDitherLast = FALSE;
  CRect m_rectDragHorz, m_rectDragVert, m_rectFrameDragHorz, m_rectFrameDragVert;
  DWORD m_dwDockStyle = 0;      // the bar's allowed dock sides
  DWORD m_dwOverDockStyle = 0;  // the side under the outline
  DWORD m_dwStyle = 0;          // the bar's style when the drag started
  BOOL m_bFlip = FALSE;         // Shift held: the outline takes the other orientation
  BOOL m_bForceFrame = FALSE;   // Ctrl held: the bar floats wherever it is dropped
  BOOL m_bDragging = FALSE;
  int m_nHitTest = 0;
  UINT m_uMRUDockID = 0;
  CRect m_rectMRUDockPos;
  DWORD m_dwMRUFloatStyle = 0;
  CPoint m_ptMRUFloatPos{-1, -1};
  CControlBar* m_pBar;
  CFrameWnd* m_pDockSite;
  // How many times the outline was drawn or moved (for callers that draw it themselves).
  int m_nOutlineDraws = 0;

 protected:
  // Screen rectangle in which a dock bar of the given side takes a bar: its window, or a
  // thin band along the frame's side while it holds none.
  CRect DockTargetRect(CDockBar* dock, DWORD align);
};
