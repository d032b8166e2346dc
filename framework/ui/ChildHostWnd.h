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
  virtual void DrawBackground(CDC* pDC) {}

  CCondTrackPane* m_pane = nullptr;
  int m_border = 0;

 protected:
  afx_msg void OnPaint();
  // The labels of the bound pane's rows, drawn after the background.
  virtual void DrawLabels(CDC* pDC) {}
  DECLARE_MESSAGE_MAP()
};
