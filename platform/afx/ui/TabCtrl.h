// Tab controls.
#pragma once

#include "platform/afx/ui/Gdi.h"

struct TCITEM {
  UINT mask;
  DWORD dwState;
  DWORD dwStateMask;
  LPSTR pszText;
  int cchTextMax;
  int iImage;
  LPARAM lParam;
};
inline constexpr UINT TCIF_TEXT = 0x1, TCIF_IMAGE = 0x2, TCIF_PARAM = 0x8;
// Tabs that do not fit the width wrap into further rows.
inline constexpr DWORD TCS_MULTILINE = 0x200;

class CTabCtrl : public CWnd {
 public:
  using CWnd::Create;
  DECLARE_DYNAMIC(CTabCtrl)
 public:
  BOOL Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID);
  LONG InsertItem(int nItem, LPCTSTR lpszItem);
  LONG InsertItem(int nItem, TCITEM* pTabCtrlItem);
  BOOL DeleteItem(int nItem);
  BOOL DeleteAllItems();
  int GetItemCount() const;
  int GetCurSel() const;
  int SetCurSel(int nItem);
  BOOL GetItem(int nItem, TCITEM* pTabCtrlItem) const;
  BOOL SetItem(int nItem, TCITEM* pTabCtrlItem);
  void AdjustRect(BOOL bLarger, LPRECT lpRect);
  BOOL GetItemRect(int nItem, LPRECT lpRect) const;
  // The rows the tabs take (one for a tab control that does not wrap).
  int GetRowCount() const;
  // The height of the tab rows at a width of the control.
  int GetRowsHeight(int width) const;
  // Simulates the user picking a tab: TCN_SELCHANGING, selection, TCN_SELCHANGE.
  void SelectByUser(int nItem);
};

