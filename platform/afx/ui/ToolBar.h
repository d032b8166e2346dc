// Tool bars.
#pragma once

#include "platform/afx/ui/ControlBar.h"

// Reply of tool-bar drop-down notifications.
inline constexpr LRESULT TBDDRET_DEFAULT = 0;
inline constexpr BYTE TBSTATE_CHECKED = 0x01, TBSTATE_ENABLED = 0x04, TBSTATE_HIDDEN = 0x08;

// One button as the customize notifications and InsertButton pass it: its image (a separator's
// width), command, state (TBSTATE_*) and style (TBSTYLE_*).
struct TBBUTTON {
  int iBitmap = 0;
  int idCommand = 0;
  BYTE fsState = 0;
  BYTE fsStyle = 0;
  BYTE bReserved[6] = {};
  DWORD_PTR dwData = 0;
  INT_PTR iString = 0;
};

struct NMTOOLBAR {
  NMHDR hdr;
  int iItem;
  TBBUTTON tbButton;
  int cchText;
  LPSTR pszText;
  RECT rcButton;
};
using LPNMTOOLBAR = NMTOOLBAR*;

class CToolBar : public CControlBar {
 public:
  using CControlBar::Create;
  DECLARE_DYNAMIC(CToolBar)
 public:
  CToolBar();
  ~CToolBar() override;
  BOOL Create(CWnd* pParentWnd, DWORD dwStyle = WS_CHILD | WS_VISIBLE | CBRS_TOP, UINT nID = AFX_IDW_TOOLBAR);
  BOOL CreateEx(CWnd* pParentWnd, DWORD dwCtrlStyle = TBSTYLE_FLAT,
                DWORD dwStyle = WS_CHILD | WS_VISIBLE | CBRS_ALIGN_TOP, CRect rcBorders = CRect(0, 0, 0, 0),
                UINT nID = AFX_IDW_TOOLBAR);
  // A tool-bar resource: its bitmap strip and its button ids (0 for separators).
  BOOL LoadToolBar(UINT nIDResource);
  BOOL LoadBitmap(UINT nIDResource);
  // Image strip from an image: one image per button, each sizeImage wide.
  BOOL SetBitmap(HBITMAP hbmImageWell);
  BOOL SetButtons(const UINT* lpIDArray, int nIDCount);
  void SetSizes(SIZE sizeButton, SIZE sizeImage);
  int CommandToIndex(UINT nIDFind) const;
  UINT GetItemID(int nIndex) const;
  void GetItemRect(int nIndex, LPRECT lpRect) const;
  UINT GetButtonStyle(int nIndex) const;
  void SetButtonStyle(int nIndex, UINT nStyle);
  void GetButtonInfo(int nIndex, UINT& nID, UINT& nStyle, int& iImage) const;
  void SetButtonInfo(int nIndex, UINT nID, UINT nStyle, int iImage);
  BOOL SetButtonText(int nIndex, LPCTSTR lpszText);
  CString GetButtonText(int nIndex) const;
  int GetCount() const;
  void SetExtendedStyle(DWORD dwExStyle) { m_dwExStyle = dwExStyle; }
  DWORD GetExtendedStyle() const { return m_dwExStyle; }
  CSize CalcFixedLayout(BOOL bStretch, BOOL bHorz) override;
  void OnUpdateCmdUI(CFrameWnd* pTarget, BOOL bDisableIfNoHndler) override;
  // The tool-tip text of a button: the part after '\n' of its command's string.
  virtual CString GetToolTipText(int nIndex) const;
  // Presses a button as a click would (tests and keyboard use).
  void ClickButton(int nIndex, BOOL bDropDownArrow = FALSE);
  // Index past the end (or -1) appends.
  BOOL InsertButton(int nIndex, const TBBUTTON& button);
  BOOL DeleteButton(int nIndex);
  // The Customize Toolbar dialog: the owner names the buttons it knows (TBN_GETBUTTONINFO),
  // allows each insertion and deletion (TBN_QUERYINSERT, TBN_QUERYDELETE), hears every change
  // (TBN_TOOLBARCHANGE) and rebuilds on Reset (TBN_RESET).
  void Customize();
  // Sends a tool-bar notification to the window that hears the bar's (its dock site or frame).
  LRESULT SendToolBarNotify(UINT code, NMTOOLBAR& nm);

  afx_msg void OnLButtonDown(UINT nFlags, CPoint point);
  afx_msg void OnLButtonUp(UINT nFlags, CPoint point);
  afx_msg void OnMouseMove(UINT nFlags, CPoint point);

 protected:
  void DoPaint(CDC* pDC) override;
  int HitTest(CPoint pt) const;

 public:
  struct Impl;

 protected:
  Impl* m_pImpl;
  DWORD m_dwExStyle = 0;
  DECLARE_MESSAGE_MAP()
};

