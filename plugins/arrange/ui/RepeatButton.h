// A bitmap push button of the arranger window that, with repeat on, sends its command while it
// is held: once at the press, again after 400 ms and then every 100 ms. Its flat look is the
// bitmap alone (the next bitmaps while pressed and while focused) with hand cursors.
#pragma once

#include "platform/afx/ui/GdiObject.h"
#include "platform/afx/ui/Wnd.h"
#include "plugins/arrange/ui/ModuleCursor.h"

namespace arrange {

class CRepeatButton : public CWnd {
 public:
  static constexpr UINT_PTR kFirstTimer = 100, kRepeatTimer = 200;
  static constexpr UINT kFirstDelay = 400, kRepeatDelay = 100;
  // The flat look's cursors: over the button, and while it is pressed.
  static constexpr UINT kHandCursor = kHandOverCursor, kPressedHandCursor = kHandDownCursor;
  enum Look { kPushLook = 0, kFlatLook = 1 };

  // Makes the button, or places the one already there (a form's), and takes its bitmap.
  BOOL CreateButton(CWnd* parent, const RECT& rect, UINT id, UINT bitmapId, BOOL repeat);
  void SetLook(Look look) { m_look = look; }
  void SetPressed(BOOL pressed);
  BOOL IsPressed() const { return m_pressed; }
  BOOL IsCaptured() const { return m_captured; }
  UINT_PTR RunningTimer() const { return m_timer; }
  // Disabling lets go of a press: the capture is released, the repeats stop.
  BOOL EnableButton(BOOL enable);

 protected:
  void OnPaint();
  BOOL OnEraseBkgnd(CDC*) { return TRUE; }
  void OnLButtonDown(UINT flags, CPoint point);
  void OnLButtonDblClk(UINT flags, CPoint point) { OnLButtonDown(flags, point); }
  void OnLButtonUp(UINT flags, CPoint point);
  void OnMouseMove(UINT flags, CPoint point);
  void OnTimer(UINT_PTR id);
  BOOL OnSetCursor(CWnd* wnd, UINT hitTest, UINT message);
  void OnSetFocus(CWnd* old);
  void OnKillFocus(CWnd* next);
  // Space (and Enter) works the button as a press of the mouse does.
  void OnKeyDown(UINT key, UINT repeats, UINT flags);
  void OnKeyUp(UINT key, UINT repeats, UINT flags);
  DECLARE_MESSAGE_MAP()

 private:
  void SendCommand();
  void StopTimer();
  void ShowCursor(UINT id);

  UINT m_bitmapId = 0;
  Look m_look = kPushLook;
  BOOL m_repeat = FALSE, m_pressed = FALSE, m_captured = FALSE;
  UINT_PTR m_timer = 0;
};

}  // namespace arrange
