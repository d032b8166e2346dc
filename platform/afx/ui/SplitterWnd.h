// The static splitter.
#pragma once

#include "platform/afx/ui/FrameWnd.h"

// ---- Splitter ----

class CSplitterWnd : public CWnd {
  DECLARE_DYNAMIC(CSplitterWnd)
 public:
  CSplitterWnd();
  ~CSplitterWnd() override;
  // A static splitter of nRows x nCols panes; WS_HSCROLL / WS_VSCROLL give shared scroll bars.
  BOOL CreateStatic(CWnd* pParentWnd, int nRows, int nCols,
                    DWORD dwStyle = WS_CHILD | WS_VISIBLE, UINT nID = AFX_IDW_PANE_FIRST);
  virtual BOOL CreateView(int row, int col, CRuntimeClass* pViewClass, SIZE sizeInit, CCreateContext* pContext);
  int GetRowCount() const { return m_nRows; }
  int GetColumnCount() const { return m_nCols; }
  CWnd* GetPane(int row, int col) const;
  int IdFromRowCol(int row, int col) const { return static_cast<int>(AFX_IDW_PANE_FIRST) + row * 16 + col; }
  BOOL IsChildPane(CWnd* pWnd, int* pRow, int* pCol);
  void SetRowInfo(int row, int cyIdeal, int cyMin);
  void SetColumnInfo(int col, int cxIdeal, int cxMin);
  void GetRowInfo(int row, int& cyCur, int& cyMin) const;
  void GetColumnInfo(int col, int& cxCur, int& cxMin) const;
  virtual void RecalcLayout();
  // Makes the shared scroll bar (SBS_HORZ or SBS_VERT) or size box nID as a child of the
  // splitter; CreateStatic asks for every bar through it.
  virtual BOOL CreateScrollBarCtrl(DWORD dwStyle, UINT nID);
  // The client rectangle less the border and the room of the shared bars.
  virtual void GetInsideRect(CRect& rect) const;
  // Paints the split bars and pane borders; cxInside x cyInside is the inside rectangle's size.
  virtual void DrawAllSplitBars(CDC* pDC, int cxInside, int cyInside);
  // Inverts the tracker of a dragged split bar; drawn twice it leaves the window as it was.
  virtual void OnInvertTracker(const CRect& rect);
  // Room kept beside the horizontal scroll bar (e.g. for zoom buttons).
  void SetScrollBarReserve(int cxLeft, int cxRight);
  CScrollBar* GetScrollBarCtrl(CWnd* pWnd, int nBar) const;
  CScrollBar* GetScrollBarCtrl(int nBar) const override;
  CWnd* GetActivePane(int* pRow = nullptr, int* pCol = nullptr);
  void SetActivePane(int row, int col, CWnd* pWnd = nullptr);
  BOOL OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) override;

  afx_msg void OnSize(UINT nType, int cx, int cy);
  afx_msg void OnPaint();
  afx_msg void OnLButtonDown(UINT nFlags, CPoint pt);
  afx_msg void OnLButtonUp(UINT nFlags, CPoint pt);
  afx_msg void OnMouseMove(UINT nFlags, CPoint pt);
  afx_msg BOOL OnSetCursor(CWnd* pWnd, UINT nHitTest, UINT message);
  afx_msg void OnHScroll(UINT nSBCode, UINT nPos, CScrollBar* pScrollBar);
  afx_msg void OnVScroll(UINT nSBCode, UINT nPos, CScrollBar* pScrollBar);

  int m_cxSplitter = 4, m_cySplitter = 4;
  int m_cxBorder = 0, m_cyBorder = 0;

 protected:
  int m_nRows = 0, m_nCols = 0;
  BOOL m_bHasHScroll = FALSE, m_bHasVScroll = FALSE;

 public:
  struct Impl;

 protected:
  Impl* m_pImpl;
  DECLARE_MESSAGE_MAP()
};

