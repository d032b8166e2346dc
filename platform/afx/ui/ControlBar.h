// Control bars, the dock bars that hold them, and the floating frame of a bar.
#pragma once

#include "platform/afx/ui/FrameWnd.h"

// ---- Control bars ----

class CDockContext;

// The layout modes a bar's dynamic layout is asked in beside floating (0): docked along the top
// or bottom, docked at a side.
inline constexpr DWORD LM_HORZDOCK = 0x08, LM_VERTDOCK = 0x10;

class CControlBar : public CWnd {
  DECLARE_DYNAMIC(CControlBar)
 public:
  CControlBar();
  ~CControlBar() override;
  virtual CSize CalcFixedLayout(BOOL bStretch, BOOL bHorz);
  virtual CSize CalcDynamicLayout(int nLength, DWORD nMode) { return CalcFixedLayout(FALSE, (nMode & 4) != 0); }
  void OnUpdateCmdUI(CFrameWnd* pTarget, BOOL bDisableIfNoHndler) override = 0;
  virtual BOOL IsDockBar() const { return FALSE; }
  void EnableDocking(DWORD dwDockStyle);
  DWORD GetBarStyle() const { return m_dwStyle; }
  void SetBarStyle(DWORD dwStyle);
  BOOL IsFloating() const;
  BOOL IsVisible() const;
  int GetCount() const { return 0; }
  CFrameWnd* GetDockingFrame() const;
  void SetBorders(int cxLeft = 0, int cyTop = 0, int cxRight = 0, int cyBottom = 0);
  void PostNcDestroy() override;
  void OnUpdateCmdUI(CFrameWnd*, BOOL, int) {}
  // What a control on the bar tells the bar and the bar leaves goes on to the bar's owner.
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

  afx_msg LRESULT OnIdleUpdateCmdUI(WPARAM wParam, LPARAM lParam);
  // A press outside the bar's items starts a drag, a double click toggles docking (with a
  // dock context).
  afx_msg void OnLButtonDown(UINT nFlags, CPoint point);
  afx_msg void OnLButtonDblClk(UINT nFlags, CPoint point);
  afx_msg void OnPaint();
  afx_msg BOOL OnEraseBkgnd(CDC* pDC);

  BOOL m_bAutoDelete = FALSE;
  DWORD m_dwStyle = 0;
  DWORD m_dwDockStyle = 0;
  CFrameWnd* m_pDockSite = nullptr;
  CDockBar* m_pDockBar = nullptr;
  // Made by EnableDocking with a side allowed, deleted with the bar.
  CDockContext* m_pDockContext = nullptr;
  int m_cxLeftBorder = 6, m_cxRightBorder = 6, m_cyTopBorder = 2, m_cyBottomBorder = 2;
  int m_nMRUWidth = 32767;

 protected:
  virtual void DoPaint(CDC* pDC);
  DECLARE_MESSAGE_MAP()
  friend class CFrameWnd;
  friend class CDockBar;
};

// The bar on one side of a frame (or inside a floating frame) that holds docked bars in rows;
// a null entry in m_arrBars ends a row.
class CDockBar : public CControlBar {
 public:
  using CControlBar::Create;
  DECLARE_DYNAMIC(CDockBar)
 public:
  explicit CDockBar(BOOL bFloating = FALSE);
  ~CDockBar() override;  // its bars forget it: they may outlive it
  BOOL Create(CWnd* pParentWnd, DWORD dwStyle, UINT nID);
  CSize CalcFixedLayout(BOOL bStretch, BOOL bHorz) override;
  void OnUpdateCmdUI(CFrameWnd*, BOOL) override {}
  BOOL IsDockBar() const override { return TRUE; }
  void DockControlBar(CControlBar* pBar, LPCRECT lpRect = nullptr);
  BOOL RemoveControlBar(CControlBar* pBar);
  int GetDockedCount() const;
  int GetDockedVisibleCount() const;
  void LayoutBars();
  afx_msg void OnSize(UINT nType, int cx, int cy);

  CPtrArray m_arrBars;
  BOOL m_bFloating;

 protected:
  DECLARE_MESSAGE_MAP()
};

// The floating frame of a bar: the bar's parent is a float dock bar whose parent is this.
class CMiniDockFrameWnd : public CMiniFrameWnd {
  DECLARE_DYNCREATE(CMiniDockFrameWnd)
 public:
  CMiniDockFrameWnd();
  virtual BOOL Create(CWnd* pParent, DWORD dwBarStyle);
  void RecalcLayout(BOOL bNotify = TRUE) override;
  // The band down the left side of a frame without a caption, by which it is dragged: the
  // layer draws no non-client area, so a frame of no caption would have nothing to take hold
  // of. 0 for a frame with a caption.
  int GripWidth() const;
  afx_msg void OnClose();
  // A press on the band starts its bar's drag, a double click docks the bar back.
  afx_msg void OnLButtonDown(UINT nFlags, CPoint point);
  afx_msg void OnLButtonDblClk(UINT nFlags, CPoint point);
  afx_msg void OnPaint();
  CDockBar m_wndDockBar;

 protected:
  DECLARE_MESSAGE_MAP()
};

