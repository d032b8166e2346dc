// The plain child window that labels the conductor-track rows of a scrolling editor view. Its
// owner view binds the pane whose rows it labels.
#pragma once

#include "platform/afx/ui/Wnd.h"

class CCondTrackPane;
class CDC;

class CChildHostWnd : public CWnd {
 public:
  CChildHostWnd() = default;
  ~CChildHostWnd() override = default;

  BOOL Create(CWnd* parent, const RECT& rect, int border, DWORD style);
  // Grey with darker lines every 4 pixels; with the border flag a black line on the right and
  // bottom edges.
  virtual void DrawBackground(CDC* pDC);

  CCondTrackPane* m_pane = nullptr;
  int m_border = 0;

 protected:
  afx_msg void OnPaint();
  // The labels of the bound pane's shown rows, one under the other, right-aligned, drawn
  // after the background with a lighter copy one pixel up.
  virtual void DrawLabels(CDC* pDC);
  DECLARE_MESSAGE_MAP()
};
