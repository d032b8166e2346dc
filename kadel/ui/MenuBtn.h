// The window's picture buttons: the bitmap push button (a hand cursor while it can be pressed,
// another while it is held, a double click counted as one more click) and the menu button
// built on it, a drop-down choice whose list pops up as a menu at the mouse, with the current
// choice checked; and the label that shows a chosen name.
#pragma once

#include "framework/ui/BitmapBtn.h"
#include "kadel/ui/ColorCtrls.h"
#include "platform/afx/ui/Menu.h"

namespace zep::kadel {

inline constexpr UINT kCursorPressed = 5051, kCursorPressable = 5052;
inline constexpr UINT WM_KADEL_MENU_PICK = WM_USER + 100;

class CBitmapBtn : public ::CBitmapBtn {
 public:
  // Pictures from the module with the 3-D greys mapped; 1 when every named one loaded.
  BOOL LoadBitmaps(UINT normal, UINT selected = 0, UINT focus = 0, UINT disabled = 0);
  int IsPressed() const { return m_pressed; }

 protected:
  afx_msg void OnLButtonDown(UINT flags, CPoint point);
  afx_msg void OnLButtonUp(UINT flags, CPoint point);
  afx_msg void OnLButtonDblClk(UINT flags, CPoint point);
  afx_msg void OnMouseMove(UINT flags, CPoint point);
  afx_msg void OnKeyDown(UINT key, UINT repeat, UINT flags);
  DECLARE_MESSAGE_MAP()
  static void ShowCursor(UINT id);

  int m_pressed = 0;
};

class CKadelMenuBtn : public CBitmapBtn {
 public:
  static constexpr UINT kChoiceMenu = 158;

  CKadelMenuBtn() = default;
  ~CKadelMenuBtn() override { m_menu.DestroyMenu(); }

  virtual int Create(CWnd* parent, int id, int left, int top, int right, int bottom, int menuId);
  virtual BOOL SetBitmaps(int up, int down, int focus, int disabled);
  virtual void Enable(int on);
  virtual void AddItem(int replaceFirst, LPCTSTR text, UINT commandId);
  int GetCount() const;
  void DeleteItem(int pos);
  void DeleteAllButFirst();
  virtual int GetCurSel() const { return m_curSel; }
  virtual void SetCurSel(int pos);
  int SetCurSelNotify(int pos);
  int SelectByText(int start, const CString& text);
  virtual CString GetCurText() const;
  virtual void Draw();
  int IsMenuOpen() const { return m_menuOpen; }
  CMenu& Menu() { return m_menu; }

  void DrawItem(LPDRAWITEMSTRUCT) override { Draw(); }
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

 protected:
  afx_msg void OnLButtonDown(UINT flags, CPoint point);
  afx_msg void OnMouseMove(UINT flags, CPoint point);
  DECLARE_MESSAGE_MAP()

 private:
  CMenu* Popup() const { return m_menu.GetSafeHmenu() ? m_menu.GetSubMenu(0) : nullptr; }
  void Picked();

  int m_up = 0, m_down = 0, m_focus = 0, m_disabled = 0;
  WORD m_menuId = 0;
  int m_curSel = 0;
  int m_enabled = 1;
  int m_menuOpen = 0;
  CMenu m_menu;
  int m_controlId = 0;
};

}  // namespace zep::kadel

namespace zep::kadel::ui {

// A chosen name on the panel: its own colours, text set by the panel, centred in a font as high
// as the label.
class CKadelLabel : public CKadelColorLabel {
 public:
  BOOL Create(CWnd* parent, UINT id, const RECT& rect, COLORREF back, COLORREF text);
  void SetText(const CString& text);
  CString GetText() const;
  // Disabled, the text takes the button face's colour; enabled again, the colour it had.
  void Enable(BOOL enable);

 protected:
  afx_msg int OnCreate(LPCREATESTRUCT cs);
  afx_msg void OnDestroy();
  afx_msg void OnPaint();
  DECLARE_MESSAGE_MAP()

 private:
  CFont m_font;
  COLORREF m_enabledTextColor = RGB(255, 255, 255);
};

}  // namespace zep::kadel::ui
