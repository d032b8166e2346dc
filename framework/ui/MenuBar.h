// The hand-drawn menus of an editor frame: the menu bar that shows the top-level items of a
// menu resource in one or more rows of text buttons (CMenuDlgBar), and the popup windows that
// show its drop-downs and their submenus as a chain (CMenuWnd), drawn and tracked by the
// framework itself with the images and key texts of CMenuEx. The bar holds the mouse while a
// menu is hot or open and hands the popups their mouse messages and keys.
#pragma once

#include <vector>

#include "framework/ui/MenuEx.h"
#include "platform/afx/Array.h"
#include "platform/afx/ui/Bars.h"
#include "platform/afx/ui/Gdi.h"

class CMenuDlgBar;

// Asks the frame whether a command is enabled: the rest of the item's state is not wanted.
class CMenuStateCmdUI : public CCmdUI {
 public:
  void Enable(BOOL on = TRUE) override { m_bEnabled = on; }
  void SetCheck(int) override {}
  void SetRadio(BOOL) override {}
  void SetText(LPCTSTR) override {}
  BOOL m_bEnabled = TRUE;
};

// The character after an item's first "&" (0 for none) and its command (0xFFFF for a submenu,
// 0 without a mnemonic).
struct MenuMnemonic {
  WORD hasMnemonic;
  WORD character;
  WORD id;
};

// The posted message with which a popup asks the bar for a neighbour's menu: wParam 1 the
// previous one, 0 the next.
inline constexpr UINT WM_MENU_NEIGHBOUR = WM_USER + 5;

class CMenuWnd : public CWnd {
  DECLARE_DYNAMIC(CMenuWnd)
 public:
  CMenuWnd();
  ~CMenuWnd() override;
  CMenuWnd(const CMenuWnd&) = delete;
  CMenuWnd& operator=(const CMenuWnd&) = delete;

  // Shows the popup of submenu at (x, y) (screen), fitted to the work area; `itemWidth` is the
  // width of the bar item or parent item that opened it. FALSE, showing nothing, without a
  // submenu or when the window or the menu copy cannot be made.
  BOOL Create(CMenuDlgBar* owner, int x, int y, int itemWidth, UINT toolbarId, CMenu* submenu, int selection,
              CMenuWnd* parent);
  void Init();
  // Keys for the whole chain: the deepest popup takes them. TRUE when taken.
  BOOL KeyDown(UINT key);
  BOOL HandleMnemonic(UINT key);
  // TRUE when the point (screen) lies in this popup or one of its chain.
  BOOL HitTestChain(CPoint point);
  void OpenSubMenu(int selection);
  void CloseSubMenu();
  void SelectItem(int position, BOOL openNow);
  // The frame's status bar shows the item's prompt (the first line of its command's string),
  // nothing for a separator or a submenu.
  void ShowPrompt(int position);
  void DrawItemState(int position, BOOL highlighted);
  void ExecuteSelection();
  void KillTimer();
  // The user's sound for a popup or for a command (from the current user's sound scheme);
  // nothing for a missing or empty entry. TRUE when a sound was started.
  static BOOL PlayMenuSound(BOOL popup);
  // The item row under a client point, -1 for none.
  int HitTest(CPoint point) const;
  // The deepest popup of the chain that starts here.
  CMenuWnd* Deepest();
  CMenu* Popup() const;

  BOOL DestroyWindow() override;
  BOOL PreTranslateMessage(MSG* msg) override;

  CFont m_font;
  CMenuEx m_menu;
  int m_popupIndex = 0;
  int m_selection = -1;
  UINT_PTR m_timer = 0;
  UINT m_toolbarId = 0;
  CMenuWnd* m_child = nullptr;
  CMenuWnd* m_parent = nullptr;
  CMenuDlgBar* m_owner = nullptr;
  CArray<CRect, const CRect&> m_itemRects;
  std::vector<MenuMnemonic> m_mnemonics;
  BOOL m_ignoreNextMove = TRUE;

 protected:
  afx_msg void OnPaint();
  afx_msg void OnMouseMove(UINT flags, CPoint point);
  afx_msg void OnLButtonUp(UINT flags, CPoint point);
  afx_msg void OnKeyDown(UINT key, UINT repeat, UINT flags);
  afx_msg void OnTimer(UINT_PTR id);
  afx_msg void OnDestroy();
  afx_msg int OnMouseActivate(CWnd* top, UINT hitTest, UINT message);
  DECLARE_MESSAGE_MAP()

 private:
  void DrawMenuItem(CDC* dc, int position, BOOL highlighted);
  void DrawSeparator(CDC* dc, const CRect& item, int width);
  void Layout();
  void BuildMnemonics();
  CFrameWnd* Frame() const;
  CWnd* CommandWindow() const;
  // Whether the frame would run the command now.
  BOOL IsCommandEnabled(UINT id) const;
  // The item's text by position: the owner-drawn record's, else the menu's.
  CString ItemText(int position) const;
  BOOL IsSeparator(int position) const;
  BOOL OpensSubMenu(int position) const;
  CMenuWnd* First();
  void ResetOwner();
};

class CMenuDlgBar : public CDialogBar {
 public:
  CMenuDlgBar();
  ~CMenuDlgBar() override;

  // The bar from the dialog template, at the top of the frame; the bar id is the menu's.
  BOOL Create(CWnd* parent, UINT templateId, UINT barId);
  void LoadItems();
  // The rows the items need at a width (0 without items).
  int CalcLayout(int width) const;
  void CreateMenuFont();
  void SetItemState(BYTE state);
  void CloseMenus();
  BOOL DropDown(const CRect& itemScreenRect, int selection);
  // The keys the frame hands on from its pre-translation; TRUE when used here.
  BOOL PreTranslateKey(MSG* msg);
  // The row height: the system's menu height and 2.
  static int RowHeight();

  BOOL PreCreateWindow(CREATESTRUCT& cs) override;
  BOOL PreTranslateMessage(MSG* msg) override;

  CFont m_font;
  CStringArray m_itemTexts;
  CArray<CRect, const CRect&> m_itemRects;
  int m_currentItem = -1;
  BYTE m_itemState = 0;  // 0 normal, 1 hot, 2 open
  CMenuWnd m_popup;
  UINT m_menuId = 0;
  // The tool bar resource whose images the drop-downs show; the menu's own id when 0.
  UINT m_toolbarId = 0;
  // Items the program adds to the bar's menus (a list of what is installed), each at a path of
  // positions: the first picks a top-level entry, each following one but the last an entry of
  // the popup reached, the last is where the item goes. An entry on the way that is a plain item
  // becomes a popup holding the item when it is the path's last but one (later items with that
  // path then find the popup); deeper, the item is left out. The items are placed in the order
  // inserted whenever a menu drops down. An item inserted again under its command id replaces
  // the old one; FALSE for a null path.
  BOOL InsertItem(const int* path, int count, UINT id, LPCTSTR text);
  // Every inserted item of the command id taken out; TRUE when there was one.
  BOOL RemoveInsertedItem(UINT id);
  CPoint m_lastMouse{0, 0};
  BOOL m_altArmed = FALSE;

 protected:
  afx_msg int OnCreate(LPCREATESTRUCT cs);
  afx_msg void OnPaint();
  afx_msg void OnMouseMove(UINT flags, CPoint point);
  afx_msg void OnLButtonDown(UINT flags, CPoint point);
  afx_msg void OnLButtonUp(UINT flags, CPoint point);
  afx_msg void OnSetFocus(CWnd* old);
  afx_msg void OnKillFocus(CWnd* next);
  afx_msg void OnCaptureChanged(CWnd* wnd);
  afx_msg void OnSettingChange(UINT flags, LPCTSTR section);
  afx_msg LRESULT OnNeighbour(WPARAM previous, LPARAM);
  DECLARE_MESSAGE_MAP()

 private:
  friend class CMenuWnd;
  int ItemAt(CPoint point) const;
  void DrawState(int item, BYTE state);
  // Makes the item current, open, and drops its menu down.
  void OpenItem(int item, int selection);
  BOOL PopupShown() const { return m_popup.GetSafeHwnd() != nullptr; }
  // A mouse message handed to the popup chain in the popup's client coordinates.
  void Forward(UINT message, UINT flags, CPoint barPoint);
  // The widths of the items as laid out.
  std::vector<int> m_widths;
  struct InsertedItem {
    std::vector<int> path;
    CString text;
    UINT id;
  };
  std::vector<InsertedItem> m_inserted;
  void PlaceInsertedItems(CMenu* menu) const;
};
