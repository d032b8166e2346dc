// Scroll bar controls.
#pragma once

#include "platform/afx/ui/Gdi.h"

// Forwards the scroll calls of a scroll bar window to CWnd with SB_CTL filled in, so that callers
// need not name the bar. SBS_HORZ is zero and cannot be tested as a bit: a bar is horizontal when
// SBS_VERT is absent.
inline constexpr DWORD SBS_HORZ = 0x0, SBS_VERT = 0x1;

class CScrollBar : public CWnd {
 public:
  using CWnd::Create;
  // The using line above keeps the base class's Create overloads visible, which the Create
  // declared here would otherwise hide.
  DECLARE_DYNAMIC(CScrollBar)
 public:
  BOOL Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID);
  int GetScrollPos() const { return CWnd::GetScrollPos(SB_CTL); }
  int SetScrollPos(int nPos, BOOL bRedraw = TRUE) { return CWnd::SetScrollPos(SB_CTL, nPos, bRedraw); }
  void GetScrollRange(LPINT lpMinPos, LPINT lpMaxPos) const { CWnd::GetScrollRange(SB_CTL, lpMinPos, lpMaxPos); }
  void SetScrollRange(int nMinPos, int nMaxPos, BOOL bRedraw = TRUE) { CWnd::SetScrollRange(SB_CTL, nMinPos, nMaxPos, bRedraw); }
  BOOL SetScrollInfo(LPSCROLLINFO lpScrollInfo, BOOL bRedraw = TRUE) { return CWnd::SetScrollInfo(SB_CTL, lpScrollInfo, bRedraw); }
  BOOL GetScrollInfo(LPSCROLLINFO lpScrollInfo, UINT nMask = SIF_ALL) { return CWnd::GetScrollInfo(SB_CTL, lpScrollInfo, nMask); }
  void ShowScrollBar(BOOL bShow = TRUE) { ShowWindow(bShow ? SW_SHOW : SW_HIDE); }
};

