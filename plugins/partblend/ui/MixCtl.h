// The mixer's control windows: each a child window of its pane that holds one value in a range,
// draws itself from bitmaps, and tells its notify window (the pane) of a new value (NM_CLICK)
// and of the keyboard focus it gets (NM_SETFOCUS) and loses (NM_KILLFOCUS). The pane keeps which
// control is current; a control asks it (kMsgCurrentControl) when it draws its mark.
#pragma once

#include <vector>

#include "platform/afx/ui/GdiObject.h"
#include "platform/afx/ui/Wnd.h"

namespace partblend {
// Sent to a control's notify window: the identifier of its current control (0 for none).
inline constexpr UINT kMsgCurrentControl = 0x480;
// A picture's size (0 x 0 when it is not loaded).
CSize PictureSize(const CBitmap& bitmap);
// Copies `size` of a picture from (sx, sy) to (x, y), unscaled.
void DrawPicture(CDC& dc, int x, int y, CSize size, CBitmap& picture, int sx = 0, int sy = 0);
}  // namespace partblend

class CBaseCtl : public CWnd {
 public:
  // A visible child of `parent` at the rectangle (the parent's client coordinates); the parent
  // is told of its changes.
  BOOL Create(int left, int top, int right, int bottom, CWnd* parent, UINT id);
  // A value from outside (the document's): shown, never told.
  void SetValue(int value);
  int GetValue() const { return m_value; }
  void SetRange(int minimum, int maximum) {
    m_min = minimum;
    m_max = maximum;
  }
  // Adds to the value, then tells it as below.
  void Step(int delta);
  // The value into the range; told (NM_CLICK) and shown when it differs from the one told last.
  virtual void NotifyValueChanged();
  void EnableControl(BOOL enable);
  // The step commands (Add 1, Subtract 1, Add 10, Subtract 10); others change nothing.
  virtual void OnStepCommand(UINT command);
  // The control drawn into `dc`: into the parent's client coordinates (inParent, a buffer of the
  // parent's), else into its own.
  void DrawAt(CDC& dc, BOOL inParent);
  BOOL IntersectsRect(const CRect& rect) const;
  BOOL IsCurrent() const;
  UINT ControlId() const { return m_id; }

 protected:
  virtual void Draw(CDC& dc, const CRect& target) = 0;
  // The rectangle the control draws into, by the painted-by-parent flag.
  CRect Target() const;
  void Notify(int code);
  // Whether the notify window keeps this control as its current one.
  afx_msg void OnPaint();
  afx_msg void OnSetFocus(CWnd* old);
  afx_msg void OnKillFocus(CWnd* next);
  afx_msg void OnLButtonDown(UINT flags, CPoint point);
  afx_msg void OnLButtonUp(UINT flags, CPoint point);
  afx_msg BOOL OnMouseWheel(UINT flags, short delta, CPoint point);
  afx_msg BOOL OnEraseBkgnd(CDC* dc);
  afx_msg BOOL OnSetCursor(CWnd* window, UINT hit, UINT message);
  DECLARE_MESSAGE_MAP()

  CWnd* m_notify = nullptr;
  int m_value = 0, m_min = 0, m_max = 127, m_last = 0;
  CRect m_rect;
  UINT m_id = 0;
  BOOL m_enabled = TRUE;
  BOOL m_inParent = FALSE;
};

// A bitmap button: momentary (1 while held, told at the press and the release), latch (set by a
// click, cleared only from outside) or toggle (flipped at each release; a double click counts
// as a second press).
class CBtnCtl : public CBaseCtl {
 public:
  enum Mode { kMomentary = 0, kLatch = 1, kToggle = 2 };
  BOOL Create(int left, int top, int right, int bottom, CWnd* parent, UINT id, int mode, UINT normal, UINT on,
              UINT disabled = 0, UINT pressed = 0);
  // The green frame of the current (or held) button; off for buttons that never show it.
  void ShowFocusFrame(BOOL show) { m_focusFrame = show; }
  BOOL IsPressed() const { return m_pressed; }
  // The picture drawn now: the resource identifier.
  UINT Shown() const;

 protected:
  void Draw(CDC& dc, const CRect& target) override;
  afx_msg void OnLButtonDown(UINT flags, CPoint point);
  afx_msg void OnLButtonDblClk(UINT flags, CPoint point);
  afx_msg void OnLButtonUp(UINT flags, CPoint point);
  DECLARE_MESSAGE_MAP()

 private:
  CBitmap* Picture(UINT id);
  UINT m_normal = 0, m_on = 0, m_pressedId = 0, m_disabled = 0;
  int m_mode = kToggle;
  BOOL m_pressed = FALSE;
  BOOL m_focusFrame = TRUE;
  CBitmap m_pictures[4];
};

// A knob from film strips of pictures of its size, one above the other (the top one for the
// largest values): turned by the pointer's angle around its centre (operation 0) or dragged,
// one a pixel right or up (any other operation). Its strips: normal, current, disabled, and on a
// selected strip the selected and selected-disabled ones.
class CRndCtl : public CBaseCtl {
 public:
  BOOL Create(int left, int top, int right, int bottom, CWnd* parent, UINT id, CPoint centre, int frames, UINT normal,
              UINT focus, UINT disabled, UINT selected, UINT selectedDisabled);
  void SetOperation(int mode) { m_operation = mode; }
  void SetSelected(BOOL selected);
  // The picture a value shows (0 the top one).
  int Frame() const;
  int ValueFromPoint(CPoint point) const;

 protected:
  void Draw(CDC& dc, const CRect& target) override;
  afx_msg void OnLButtonDown(UINT flags, CPoint point);
  afx_msg void OnMouseMove(UINT flags, CPoint point);
  afx_msg void OnLButtonUp(UINT flags, CPoint point);
  DECLARE_MESSAGE_MAP()

 private:
  CPoint m_centre, m_press;
  int m_pressValue = 0, m_operation = 0;
  std::vector<int> m_thresholds;
  CBitmap m_strips[5];  // normal, focus, disabled, selected, selected disabled
  BOOL m_selected = FALSE;
};

// A strip's program display: the program number from 1 ("%03d") in orange on black, framed in
// green while current; the bank kept beside it. A double click asks the notify window to edit
// the channel's voice (NM_DBLCLK); the step commands change nothing.
class CPCWnd : public CBaseCtl {
 public:
  BOOL Create(CWnd* parent, const CRect& rect, int channel, UINT id, CFont* font);
  void SetProgram(int program);
  int GetProgram() const { return m_program; }
  void SetBank(int msb, int lsb) {
    m_msb = static_cast<BYTE>(msb & 0x7F);
    m_lsb = static_cast<BYTE>(lsb & 0x7F);
  }
  void GetBank(int* msb, int* lsb) const {
    *msb = m_msb;
    *lsb = m_lsb;
  }
  int Channel() const { return m_channel; }
  void OnStepCommand(UINT) override {}

 protected:
  void Draw(CDC& dc, const CRect& target) override;
  afx_msg void OnLButtonDown(UINT flags, CPoint point);
  afx_msg void OnLButtonDblClk(UINT flags, CPoint point);
  DECLARE_MESSAGE_MAP()

 private:
  int m_channel = 0;
  CFont* m_font = nullptr;
  BYTE m_msb = 0, m_lsb = 0, m_program = 0;
};

// A level meter: a lit and an unlit picture of its size, the lit one shown from the bottom up to
// the level (scale top fills it), the rest unlit; falling by its decay step at each Decay.
class CMeterWnd : public CWnd {
 public:
  BOOL Create(int left, int top, int right, int bottom, CWnd* parent, int minimum, int maximum, int scaleTop,
              int pixelsPerLevel, int decayStep);
  void SetPictures(UINT lit, UINT unlit);
  // The level clamped into the range; with hold the highest since is kept and shown too.
  void SetLevel(int level, BOOL hold);
  void Decay();
  int Level() const { return m_level; }

 protected:
  void Draw(CDC& dc);
  afx_msg void OnPaint();
  afx_msg BOOL OnEraseBkgnd(CDC* dc);
  DECLARE_MESSAGE_MAP()

 private:
  void DrawLevel(CDC& dc, int level);
  int m_decay = 2, m_min = 0, m_max = 32, m_top = 32, m_pixels = 3;
  int m_level = 0, m_drawn = 0, m_requested = 0, m_peak = 0;
  BOOL m_hold = FALSE;
  CBitmap m_lit, m_unlit;
};

// A vertical fader from a background and a thumb picture; the thumb travels the background's
// height less its own. The first press on a fader that is not focused only focuses it; a press
// on the focused one, and a drag, move the value to the pointer.
class CSldCtl : public CBaseCtl {
 public:
  BOOL Create(int left, int top, int right, int bottom, CWnd* parent, UINT id, UINT background, UINT selected,
              UINT thumb, UINT focusThumb);
  int Travel() const { return m_travel; }
  int ThumbHeight() const { return m_thumbHeight; }
  int ThumbPosition() const;
  int ValueFromPoint(int y) const;
  void SetSelected(BOOL selected);
  // As the base, keeping what the value moved by since the value told before.
  void NotifyValueChanged() override;
  // The new value less the one told before it, at the last change told (0 before any).
  int LastChange() const { return m_lastChange; }

 protected:
  void Draw(CDC& dc, const CRect& target) override;
  afx_msg void OnSetFocus(CWnd* old);
  afx_msg void OnLButtonDown(UINT flags, CPoint point);
  afx_msg void OnMouseMove(UINT flags, CPoint point);
  afx_msg void OnLButtonUp(UINT flags, CPoint point);
  DECLARE_MESSAGE_MAP()

 private:
  // The keyboard came with the left button held: the toolkit gives a pressed window the keyboard
  // before the press itself reaches it, and that press is then the fader's first.
  BOOL m_focusedByPress = FALSE;
  CBitmap m_background, m_selectedBackground, m_thumb, m_focusThumb;
  int m_width = 0, m_height = 0, m_thumbHeight = 0, m_travel = 0;
  BOOL m_selected = FALSE;
  int m_drag = 0;  // 0 idle, 1 pressed, 2 moved
  int m_lastChange = 0;
};
