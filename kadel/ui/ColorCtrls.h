// The time-range list's coloured row frame and label. Both report a click to their parent (the
// frame with WM_USER+10, the label with WM_USER+9, the control as wParam) and paint their own
// colours.
#pragma once

#include "platform/afx/ui/Controls.h"
#include "platform/afx/ui/Gdi.h"

namespace zep::kadel::ui {

inline constexpr UINT WM_KADEL_PANEL_CLICK = WM_USER + 10, WM_KADEL_LABEL_CLICK = WM_USER + 9;

class CKadelColorStatic : public CStatic {
 public:
  explicit CKadelColorStatic(UINT clickMessage);
  COLORREF GetTextColor() const { return m_textColor; }
  COLORREF GetBkColor() const { return m_bkColor; }

 protected:
  void Repaint();
  afx_msg void OnLButtonDown(UINT flags, CPoint point);
  DECLARE_MESSAGE_MAP()

  COLORREF m_textColor, m_bkColor;

 private:
  UINT m_clickMessage;
};

class CKadelColorPanel : public CKadelColorStatic {
 public:
  CKadelColorPanel() : CKadelColorStatic(WM_KADEL_PANEL_CLICK) {}
  BOOL SetBkColor(COLORREF color);
  BOOL ResetBkColor() { return SetBkColor(::GetSysColor(COLOR_BTNFACE)); }
  // Windows lying on the frame, redrawn after it; slots 0 to 9.
  int SetChild(int index, CWnd* child);
  BOOL HasCustomBk() const { return m_customBk; }

 protected:
  afx_msg void OnPaint();
  DECLARE_MESSAGE_MAP()

 private:
  CWnd* m_children[10] = {};
  BOOL m_customBk = FALSE;
};

class CKadelColorLabel : public CKadelColorStatic {
 public:
  CKadelColorLabel() : CKadelColorStatic(WM_KADEL_LABEL_CLICK) {}
  BOOL SetColors(COLORREF text, COLORREF back);

 protected:
  afx_msg void OnPaint();
  afx_msg LRESULT OnSetText(WPARAM, LPARAM);
  DECLARE_MESSAGE_MAP()
};

}  // namespace zep::kadel::ui
