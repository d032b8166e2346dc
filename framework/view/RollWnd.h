// The base of every pane that shows song data on a scrollable surface: a scroll origin in pane
// coordinates, scrolling by moving the pixels already shown, and double-buffered painting through
// one Draw. The scrolling view owns the scroll bars and calls the pane.
#pragma once

#include <functional>

#include "platform/afx/ui/Gdi.h"
#include "platform/afx/ui/Wnd.h"

class CPaintDC;

// Paints through a memory picture of the part to paint: draw gets the picture's context (in the
// window's client coordinates) and the part, then the picture is copied into the window; when no
// picture can be made, or the paint prints, draw paints the window straight.
void PaintThroughMemory(CPaintDC& paint, const std::function<void(CDC* dc, const CRect& part)>& draw);

class CRollWnd : public CWnd {
  DECLARE_DYNAMIC(CRollWnd)
 public:
  CRollWnd() = default;
  ~CRollWnd() override = default;

  // A child of the view at (x, y) with a cx x cy client area; WS_HSCROLL panes show only once
  // they have their size.
  BOOL CreatePane(CWnd* parent, int x, int y, int cx, int cy, DWORD style);
  void MovePane(int x, int y, int cx, int cy, BOOL repaint);

  virtual CPoint GetScrollOrigin() const { return CPoint(m_originX, m_originY); }
  virtual void SetScrollOrigin(int x, int y);
  // Moves the origin by (dx, dy), never below 0; a small move shifts the shown pixels and
  // repaints only the uncovered strip.
  virtual void ScrollBy(int dx, int dy);
  // Draws the pane's contents for clip (client coordinates).
  virtual void Draw(CDC* pDC, const CRect& clip) {}
  // The rectangle cut to one pixel beyond the client area, so drawing far outside it stays
  // within coordinates the device can take; a bottom above the client's top comes to the top.
  CRect ClipToClient(int left, int top, int right, int bottom) const;

  int m_originX = 0;
  int m_originY = 0;
  DWORD m_scrollBars = 0;
  BOOL m_scrollOff = FALSE;
  COLORREF m_background = RGB(255, 255, 255);

 protected:
  afx_msg void OnPaint();
  afx_msg BOOL OnEraseBkgnd(CDC* pDC);
  DECLARE_MESSAGE_MAP()
};
