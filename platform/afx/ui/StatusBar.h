// Status bars.
#pragma once

#include "platform/afx/ui/ControlBar.h"

// Shows a row of text panes along a frame's edge and keeps them in step with command handlers.
// Create makes the window, and SetIndicators must follow to give it panes, since the index-based
// calls ignore or reject indexes outside the current list. Pane changes only store data and
// invalidate; DoPaint later draws from that data, with places from GetItemRect. Window text
// messages reach the message pane, so setting the bar's text changes one pane.
class CStatusBar : public CControlBar {
 public:
  using CControlBar::Create;
  DECLARE_DYNAMIC(CStatusBar)
 public:
  CStatusBar();
  ~CStatusBar() override;
  BOOL Create(CWnd* pParentWnd, DWORD dwStyle = WS_CHILD | WS_VISIBLE | CBRS_BOTTOM, UINT nID = AFX_IDW_STATUS_BAR);
  BOOL CreateEx(CWnd* pParentWnd, DWORD dwCtrlStyle = 0, DWORD dwStyle = WS_CHILD | WS_VISIBLE | CBRS_BOTTOM,
                UINT nID = AFX_IDW_STATUS_BAR);
  BOOL SetIndicators(const UINT* lpIDArray, int nIDCount);
  void SetPaneInfo(int nIndex, UINT nID, UINT nStyle, int cxWidth);
  void GetPaneInfo(int nIndex, UINT& nID, UINT& nStyle, int& cxWidth) const;
  UINT GetPaneStyle(int nIndex) const;
  void SetPaneStyle(int nIndex, UINT nStyle);
  BOOL SetPaneText(int nIndex, LPCTSTR lpszNewText, BOOL bUpdate = TRUE);
  CString GetPaneText(int nIndex) const;
  void GetPaneText(int nIndex, CString& rString) const { rString = GetPaneText(nIndex); }
  int CommandToIndex(UINT nIDFind) const;
  UINT GetItemID(int nIndex) const;
  void GetItemRect(int nIndex, LPRECT lpRect) const;
  int GetCount() const;
  CSize CalcFixedLayout(BOOL bStretch, BOOL bHorz) override;
  void OnUpdateCmdUI(CFrameWnd* pTarget, BOOL bDisableIfNoHndler) override;
  // Owner-drawn panes (SBPS_OWNERDRAW) paint here; itemData is the pane's text pointer.
  virtual void DrawItem(LPDRAWITEMSTRUCT lpDrawItemStruct) {}
  afx_msg LRESULT OnSetText(WPARAM, LPARAM lParam);
  afx_msg LRESULT OnGetText(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnGetTextLength(WPARAM, LPARAM);
  afx_msg void OnSize(UINT nType, int cx, int cy);

 protected:
  void DoPaint(CDC* pDC) override;
  struct Impl;
  // Owned by the bar: made in the constructor and deleted in the destructor.
  Impl* m_pImpl;
  DECLARE_MESSAGE_MAP()
};

