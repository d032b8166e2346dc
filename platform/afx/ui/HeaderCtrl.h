// Header controls: a row of column titles above a list, whose dividers the user drags to set
// the column widths. The control draws itself; it tells its parent about drags, divider
// double-clicks, clicks and item changes through WM_NOTIFY.
#pragma once

#include <vector>

#include "platform/afx/String.h"
#include "platform/afx/ui/Gdi.h"
#include "platform/afx/ui/Messages.h"

inline constexpr DWORD CCS_TOP = 0x1, HDS_HORZ = 0x0, HDS_BUTTONS = 0x2;
inline constexpr UINT HDI_WIDTH = 0x1, HDI_TEXT = 0x2, HDI_FORMAT = 0x4, HDI_LPARAM = 0x8;
inline constexpr int HDF_LEFT = 0x0, HDF_RIGHT = 0x1, HDF_CENTER = 0x2, HDF_STRING = 0x4000;
inline constexpr UINT HDM_GETITEMCOUNT = 0x1200, HDM_INSERTITEM = 0x1201, HDM_DELETEITEM = 0x1202,
                      HDM_GETITEM = 0x1203, HDM_SETITEM = 0x1204, HDM_GETITEMRECT = 0x1207;
inline constexpr UINT HDN_ITEMCHANGED = static_cast<UINT>(-301), HDN_ITEMCLICK = static_cast<UINT>(-302),
                      HDN_DIVIDERDBLCLICK = static_cast<UINT>(-305), HDN_BEGINTRACK = static_cast<UINT>(-306),
                      HDN_ENDTRACK = static_cast<UINT>(-307), HDN_TRACK = static_cast<UINT>(-308);

struct HDITEM {
  UINT mask;
  int cxy;
  LPSTR pszText;
  HBITMAP hbm;
  int cchTextMax;
  int fmt;
  LPARAM lParam;
};
using LPHDITEM = HDITEM*;

struct NMHEADER {
  NMHDR hdr;
  int iItem;
  int iButton;
  HDITEM* pitem;
};
using LPNMHEADER = NMHEADER*;

class CHeaderCtrl : public CWnd {
 public:
  using CWnd::Create;
  DECLARE_DYNAMIC(CHeaderCtrl)
 public:
  BOOL Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID);
  int GetItemCount() const;
  // The index the item got, -1 when refused.
  int InsertItem(int nPos, HDITEM* phdi);
  BOOL DeleteItem(int nPos);
  BOOL GetItem(int nPos, HDITEM* pHeaderItem) const;
  BOOL SetItem(int nPos, HDITEM* pHeaderItem);
  BOOL GetItemRect(int nIndex, LPRECT lpRect) const;

  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

 protected:
  afx_msg void OnPaint();
  afx_msg BOOL OnEraseBkgnd(CDC* pDC);
  afx_msg void OnLButtonDown(UINT nFlags, CPoint point);
  afx_msg void OnLButtonDblClk(UINT nFlags, CPoint point);
  afx_msg void OnMouseMove(UINT nFlags, CPoint point);
  afx_msg void OnLButtonUp(UINT nFlags, CPoint point);
  afx_msg BOOL OnSetCursor(CWnd* pWnd, UINT nHitTest, UINT message);
  DECLARE_MESSAGE_MAP()

 private:
  struct Item {
    int width = 0;
    CString text;
    int format = HDF_LEFT | HDF_STRING;
    LPARAM data = 0;
  };
  // The item whose right divider lies within a few pixels of x, -1 when none.
  int DividerAt(int x) const;
  int ItemAt(int x) const;
  int LeftOf(int index) const;
  // WM_NOTIFY to the parent; its answer.
  LRESULT Tell(UINT code, int index, int width, UINT mask);
  void Fill(const Item& item, HDITEM* out) const;

  std::vector<Item> m_items;
  int m_tracking = -1;  // the item whose divider is dragged
  int m_trackStart = 0;
  int m_trackWidth = 0;
  int m_pressed = -1;  // the item pressed as a button
};
