// A press-and-hold button: while the left button is held on it, it calls its owner at the press
// and then every 125 ms, and shows its pressed picture (a bitmap resource); the owner paints the
// unpressed look, as its background (WM_ERASEBKGND) under the button.
#pragma once

#include "platform/afx/ui/Wnd.h"

class CRepeatBtn : public CWnd {
 public:
  // Answers 0 to end a press at once.
  using Callback = int (*)(CWnd* parent, UINT id);
  static constexpr UINT_PTR kTimer = 1;
  static constexpr UINT kPeriod = 125;

  CRepeatBtn() = default;
  BOOL Create(CWnd* parent, const RECT& rect, UINT id, UINT bitmapId, Callback callback, DWORD style);

  UINT m_bitmapId = 0;
  UINT_PTR m_timer = 0;
  Callback m_callback = nullptr;
  BYTE m_pressed = 0;

 protected:
  afx_msg void OnPaint();
  afx_msg void OnLButtonDown(UINT flags, CPoint point);
  afx_msg void OnLButtonUp(UINT flags, CPoint point);
  afx_msg void OnTimer(UINT_PTR id);
  DECLARE_MESSAGE_MAP()
};
