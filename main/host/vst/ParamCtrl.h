// Light parameter controls drawn by their window: a control host routes the window's mouse and
// key messages to the control under the pointer (holding the capture while one is pressed) and
// tells the window about changes with WM_NOTIFY; CParamSlider is a bitmap slider.
#pragma once

#include <vector>

#include "platform/afx/String.h"
#include "platform/afx/ui/Gdi.h"
#include "platform/afx/ui/RectTracker.h"
#include "platform/afx/ui/Wnd.h"

class CParamCtrl;

// Sent by the host to its owner (wParam the address of a CParamCtrl* that starts null): the
// owner stores the control that has the keyboard focus, or leaves it null.
inline constexpr UINT WM_PARAMCTRL_GETFOCUSED = WM_USER + 204;

// What WM_NOTIFY carries (wParam the host id): the header, then the control.
struct NMPARAMCTRL {
  NMHDR hdr;
  CParamCtrl* control;
};

class CParamCtrlHost {
 public:
  CParamCtrlHost() = default;
  CParamCtrlHost(const CParamCtrlHost&) = delete;
  CParamCtrlHost& operator=(const CParamCtrlHost&) = delete;
  virtual ~CParamCtrlHost();

  // Keeps both, empties the control list and makes the invisible sender window once.
  void Setup(CWnd* owner, UINT id);
  void Add(CParamCtrl* control);
  int GetCount() const { return static_cast<int>(m_controls.size()); }
  CParamCtrl* GetAt(int index) const;
  // Every key and mouse message of the owner goes here before the owner's own handling.
  void Dispatch(UINT message, WPARAM wParam, LPARAM lParam);
  // WM_NOTIFY to the owner; nothing without an owner or with host id 0.
  void Notify(UINT code, CParamCtrl* control);
  CParamCtrl* GetFocusedControl() const;
  // The first active control whose rectangle holds the point (owner's client coordinates of
  // the unscrolled area), in the order they were added.
  CParamCtrl* ControlAt(CPoint point) const;
  CPoint ScrollOffset() const;

  CWnd* GetOwner() const { return m_owner; }
  UINT GetId() const { return m_id; }
  HWND GetSender() const { return m_sender.GetSafeHwnd(); }

 private:
  CWnd* m_owner = nullptr;
  UINT m_id = 0;
  CWnd m_sender;
  std::vector<CParamCtrl*> m_controls;
  CParamCtrl* m_captured = nullptr;
};

class CParamCtrl : public CRectTracker {
 public:
  static constexpr int kActive = 5;

  // Each gets the message's wParam and the pointer relative to the control's rectangle.
  virtual void OnLButtonUp(UINT flags, CPoint point);
  virtual void OnLButtonDown(UINT flags, CPoint point);
  virtual void OnMouseMove(UINT flags, CPoint point);
  virtual void OnLButtonDblClk(UINT flags, CPoint point);
  virtual void OnRButtonUp(UINT flags, CPoint point);
  virtual void OnKeyUp(UINT flags, CPoint point);
  virtual void OnKeyDown(UINT flags, CPoint point);
  virtual void Reserved1() {}
  virtual void Reserved2() {}
  virtual void Draw(CDC* dc);

  // Active control with both rectangles set and no tooltip text.
  void SetRect(int left, int top, int right, int bottom, CWnd* owner, UINT id);
  void SetHost(CParamCtrlHost* host) { m_host = host; }
  // Value and previous value become v; drawn at once.
  void SetValue(int v);
  // Clamps the value; when it differs from the previous one: redraws and sends NM_CLICK.
  void ChangeValue();
  // The owner takes the keyboard focus and hears NM_SETFOCUS; then the control is redrawn.
  void Focus();
  void Repaint();
  // TRUE unless pressed and within 2 pixels left or above, 1 right or below, of the press point.
  BOOL MovedBeyondPress(int x, int y) const;

  int GetValue() const { return m_value; }
  int GetMin() const { return m_min; }
  int GetMax() const { return m_max; }
  UINT GetId() const { return m_id; }
  BOOL IsPressed() const { return m_pressed == this; }

  CWnd* m_owner = nullptr;
  CParamCtrlHost* m_host = nullptr;
  int m_value = 0;
  int m_min = 0;
  int m_max = 127;
  int m_prevValue = 0;
  CPoint m_press;
  UINT m_id = 0;
  CParamCtrl* m_pressed = nullptr;
  int m_kind = 0;
  BOOL m_hasTip = FALSE;
  CString m_tip;
  int m_row = 0;
  CRect m_rowRect;
};

class CParamSlider : public CParamCtrl {
 public:
  enum Orientation { kHorizontal = 0, kVertical = 1 };

  void OnLButtonUp(UINT flags, CPoint point) override;
  void OnLButtonDown(UINT flags, CPoint point) override;
  void OnMouseMove(UINT flags, CPoint point) override;
  // Redraws only the strip between the old and the new thumb position.
  void Draw(CDC* dc) override;

  // Values 0..100; the thumb travels the background's length less its own.
  void Setup(const RECT& rect, CWnd* owner, UINT id, int orientation, int backWidth, int backHeight,
             int thumbWidth, int thumbHeight, CBitmap* back, CBitmap* backSelected, CBitmap* thumb,
             CBitmap* thumbFocused);
  void SetSelected(BOOL selected) { m_selected = selected; }
  BOOL IsSelected() const { return m_selected; }
  // Draws the whole slider when its rectangle meets the clip box (owner's client coordinates).
  void PaintFull(CDC* dc, const RECT& clip);

  int PositionOf(int value) const;
  int ValueAt(int along) const;
  int GetThumbPosition() const { return m_thumbPos; }

 private:
  void DrawStrip(CDC* dc, int from, int to);

  int m_orientation = kHorizontal;
  int m_backWidth = 0, m_backHeight = 0;
  int m_thumbWidth = 0, m_thumbHeight = 0;
  int m_travel = 0;
  int m_thumbPos = 0;
  CBitmap* m_back = nullptr;
  CBitmap* m_backSelected = nullptr;
  CBitmap* m_thumb = nullptr;
  CBitmap* m_thumbFocused = nullptr;
  BOOL m_selected = FALSE;
};
