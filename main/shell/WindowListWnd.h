// The floating window list (dialog 196 "Window List"): a tree of the songs' main frames with
// their plug-in frames under them, each shown by its title (a plug-in frame with its icon).
// Choosing an entry brings its frame forward. The application owns the one list; a list closed
// by the user tells the application through the callback given at creation.
#pragma once

#include <functional>

#include "platform/afx/ui/Dialog.h"
#include "platform/afx/ui/TreeCtrl.h"

inline constexpr UINT IDD_FLOATING_WINDOW_LIST = 196, IDC_WINDOW_TREE = 1005;
// Where the list was when it closed: the profile value it opens at next time.
inline constexpr char kWindowListSection[] = "Settings", kWindowListPlacementKey[] = "WindowList Placement";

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
  HTREEITEM FindEntry(HWND frame) const;

 protected:
  BOOL OnInitDialog() override;
  void OnCancel() override;
  void OnOK() override {}
  void PostNcDestroy() override;
  afx_msg void OnSize(UINT type, int cx, int cy);
  afx_msg void OnDestroy();
  afx_msg void OnSelChanged(NMHDR* header, LRESULT* result);
  DECLARE_MESSAGE_MAP()

 private:
  HTREEITEM FindUnder(HTREEITEM first, HWND frame) const;
  std::function<void()> m_closedByItself;
  CTreeCtrl m_tree;
  CImageList m_icons;
  bool m_filling = false;
};
