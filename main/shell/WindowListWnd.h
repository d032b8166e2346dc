// The floating window list (dialog 196 "Window List"): a tree of the songs' main frames with
// their plug-in frames under them, each shown by its title and icon, a pin over a pinned frame.
// A click, a double click or a key brings the chosen frame forward (its song's main frame first
// when that song is not the current one); a right click offers the frame's window commands.
// Every half second the list selects the active window's entry, and it hides while every
// window in it is minimised. Keys go to the first restored song's shortcut keys first. The
// application owns the one list; a list closed by the user tells the application through the
// callback given at creation.
#pragma once

#include <functional>

#include "platform/afx/ui/Dialog.h"
#include "platform/afx/ui/Gdi.h"
#include "platform/afx/ui/TreeCtrl.h"

inline constexpr UINT IDD_FLOATING_WINDOW_LIST = 196, IDC_WINDOW_TREE = 1005;
// Where the list was when it closed: the profile value it opens at next time.
inline constexpr char kWindowListSection[] = "Settings", kWindowListPlacementKey[] = "WindowList Placement";
// Brings the selected entry's window up (wParam 0), or the window remembered for after its
// song's main frame (wParam 1).
inline constexpr UINT WM_WINDOW_LIST_ACTIVATE = WM_USER + 115;
inline constexpr UINT_PTR kWindowListTimer = 100;

class CWindowListWnd : public CDialog {
 public:
  explicit CWindowListWnd(std::function<void()> closedByItself);
  // The modeless list window, hidden until shown.
  BOOL CreateList();
  // Kind 0: a song's main frame at the top level; kind 1: a plug-in frame under its song's main
  // frame (at the top level when that is not listed), with its icon (copied; may be null).
  void AddEntry(int kind, HWND frame, HWND mainFrame, HICON icon);
  // The frame's entry and, for a main frame, the plug-in frames under it.
  void RemoveEntry(HWND frame);
  // The entry takes the frame's title now.
  void UpdateTitle(HWND frame);
  // Destroys the window without telling the application (it closes the list itself).
  void Close();
  CTreeCtrl& Tree() { return m_tree; }
  CImageList& Images() { return m_icons; }
  HTREEITEM FindEntry(HWND frame) const;
  // The entry's window commands as its right click offers them (a popup the caller made), and
  // what the list does with the one chosen (0: none).
  void BuildWindowMenu(HWND window, CMenu* menu) const;
  void RunWindowCommand(HTREEITEM item, UINT command);
  BOOL PreTranslateMessage(MSG* msg) override;

 protected:
  BOOL OnInitDialog() override;
  void OnCancel() override;
  void OnOK() override {}
  void PostNcDestroy() override;
  afx_msg void OnSize(UINT type, int cx, int cy);
  afx_msg void OnDestroy();
  afx_msg void OnTimer(UINT_PTR id);
  afx_msg void OnChosen(NMHDR* header, LRESULT* result);
  afx_msg void OnRightClick(NMHDR* header, LRESULT* result);
  afx_msg void OnCustomDraw(NMHDR* header, LRESULT* result);
  afx_msg LRESULT OnActivateRequest(WPARAM which, LPARAM);
  DECLARE_MESSAGE_MAP()

 private:
  HTREEITEM FindUnder(HTREEITEM first, HWND frame) const;
  // Restored when minimised or hidden, then activated and brought to the front.
  static void BringUp(HWND window);
  std::function<void()> m_closedByItself;
  CTreeCtrl m_tree;
  CImageList m_icons;
  CFont m_font;
  int m_songImage = -1;
  // The user is choosing in the list: the timer leaves the selection alone.
  bool m_userWorking = false;
  // The window brought up once its song's main frame is.
  HWND m_next = nullptr;
};
