// The bars' buttons: owner-drawn child windows showing one of four bitmaps that tell their
// panel about presses, releases and auto-repeat ticks. A button never changes its own on/off
// state; the panel sets it from the host's.
#pragma once

#include "platform/afx/ui/Button.h"
#include "platform/afx/ui/Messages.h"

// Sent with WM_NOTIFY (code NM_CLICK) for a press, a release or a repeat tick.
struct BarButtonNotify {
  NMHDR hdr;
  INT action;  // 1 pressed or held, 0 released
  INT state;   // the button's value when sent
  INT repeat;  // 1 for an auto-repeat tick
};

class CBarCtl : public CButton {
 public:
  CBarCtl() = default;
  // Clamps the value into its range and, when it differs from the last one told, tells the
  // notify window (a plain NM_CLICK).
  virtual void NotifyValueChanged();
  virtual void EnableControl(BOOL enable);
  BOOL PreTranslateMessage(MSG* msg) override;

  CWnd* m_notify = nullptr;
  int m_value = 0;
  int m_min = 0;
  int m_max = 127;
  int m_lastNotified = 0;
  CRect m_rect;
  UINT m_id = 0;
  BOOL m_enabled = TRUE;
  BOOL m_pressed = FALSE;

 protected:
  void SendPlain(UINT code);
  afx_msg void OnSetFocus(CWnd* old);
  afx_msg void OnKillFocus(CWnd* next);
  afx_msg void OnRButtonUp(UINT flags, CPoint point);
  DECLARE_MESSAGE_MAP()
};

class CBarButton : public CBarCtl {
 public:
  static constexpr UINT_PTR kRepeatTimer = 1;
  static constexpr UINT kRepeatPeriod = 25;

  BOOL Create(int left, int top, int right, int bottom, CWnd* parent, UINT id, UINT normal, UINT pressed, UINT on,
              UINT disabled);
  void SetState(int value);
  int GetState() const { return m_value; }
  void SetAutoRepeat(BOOL on) { m_autoRepeat = on; }
  void EnableControl(BOOL enable) override;
  void DrawItem(LPDRAWITEMSTRUCT dis) override;
  // The bitmap the button shows now.
  UINT ShownBitmap() const;

  UINT m_normal = 0, m_pressedBitmap = 0, m_on = 0, m_disabled = 0;
  BOOL m_autoRepeat = FALSE;
  UINT_PTR m_timer = 0;
  int m_repeatCount = 0;
  BOOL m_pressedLook = FALSE;

 protected:
  void Send(int action, int repeat);
  afx_msg void OnLButtonDown(UINT flags, CPoint point);
  afx_msg void OnLButtonDblClk(UINT flags, CPoint point);
  afx_msg void OnLButtonUp(UINT flags, CPoint point);
  afx_msg void OnTimer(UINT_PTR id);
  DECLARE_MESSAGE_MAP()
};

// Copies a bitmap resource opaquely at its own size to x, y of dc.
void DrawBitmapResource(CDC* dc, UINT id, int x, int y);
