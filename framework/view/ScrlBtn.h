// The arrow button of the editors' scroll bars, which fires at once, again after 400 ms and then
// at its repeat interval while held, and the zoom button built on it that the splitter places
// at a bar's end.
#pragma once

#include "framework/ui/BitmapBtn.h"

class CScrlBtn : public CBitmapBtn {
  DECLARE_DYNAMIC(CScrlBtn)
 public:
  CScrlBtn() = default;
  ~CScrlBtn() override = default;

  BOOL Create(CWnd* parent, UINT id, const RECT& rect);
  // The four bitmaps the button draws in its normal, selected, focused and disabled states,
  // copied from the handles; without a normal bitmap the button has none.
  BOOL SetBitmaps(HBITMAP normal, HBITMAP selected, HBITMAP focus, HBITMAP disabled);
  // The button's action: one line step of the parent bar.
  virtual void Fire();
  void KillTimers();

  UINT_PTR m_delayTimer = 0;
  UINT_PTR m_repeatTimer = 0;
  WORD m_repeatInterval = 5;

 protected:
  afx_msg void OnLButtonDown(UINT nFlags, CPoint point);
  afx_msg void OnLButtonDblClk(UINT nFlags, CPoint point);
  afx_msg void OnLButtonUp(UINT nFlags, CPoint point);
  afx_msg void OnMouseMove(UINT nFlags, CPoint point);
  afx_msg void OnTimer(UINT_PTR nIDEvent);
  afx_msg LRESULT OnCancelMode(WPARAM wParam, LPARAM lParam);
  DECLARE_MESSAGE_MAP()
};

// What a zoom button calls with its parent window and control id.
using ZoomCallback = int (*)(CWnd* parent, UINT id);

class CZoomBtn : public CScrlBtn {
  DECLARE_DYNAMIC(CZoomBtn)
 public:
  CZoomBtn(UINT normalId, UINT pushedId, UINT disabledId);
  ~CZoomBtn() override = default;

  BOOL Create(CWnd* parent, UINT id, const RECT& rect, ZoomCallback callback);
  // Three cx x cy faces (normal, pushed, disabled) drawn from the bitmap resources.
  BOOL MakeBitmaps(int cx, int cy);
  void Fire() override;

  UINT m_normalId, m_pushedId, m_disabledId;
  ZoomCallback m_callback = nullptr;

 protected:
  afx_msg int OnCreate(LPCREATESTRUCT lpCreateStruct);
  DECLARE_MESSAGE_MAP()
};
