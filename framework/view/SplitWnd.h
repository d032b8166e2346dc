// The scrolling editors' splitter: it makes the framework's own scroll bars, places them itself
// and hands each bar's scroll messages to every pane of its column or row, all starting from the
// bar's position, so the panes scroll in step. CZoomSplitWnd adds rows of zoom buttons at the
// end of the bars.
#pragma once

#include <memory>
#include <vector>

#include "framework/view/ScrlBar.h"
#include "platform/afx/ui/Frame.h"

class CSplitWnd : public CSplitterWnd {
  DECLARE_DYNCREATE(CSplitWnd)
 public:
  CSplitWnd() = default;
  ~CSplitWnd() override = default;

  BOOL CreateStatic(CWnd* parent, int rows, int columns, DWORD style = WS_CHILD | WS_VISIBLE,
                    UINT id = AFX_IDW_PANE_FIRST);
  void RecalcLayout() override;
  void OnInvertTracker(const CRect& rect) override;
  BOOL CreateScrollBarCtrl(DWORD dwStyle, UINT nID) override;

  BOOL HasHorzBars() const { return m_horzBars; }
  BOOL HasVertBars() const { return m_vertBars; }

  std::vector<std::unique_ptr<CWnd>> m_bars;
  BOOL m_horzBars = FALSE;
  BOOL m_vertBars = FALSE;
  int m_noTracker = 0;  // non-zero: no tracker while a split bar is dragged

 protected:
  afx_msg void OnHScroll(UINT nSBCode, UINT nPos, CScrollBar* pScrollBar);
  afx_msg void OnVScroll(UINT nSBCode, UINT nPos, CScrollBar* pScrollBar);
  afx_msg BOOL OnMouseWheel(UINT nFlags, short zDelta, CPoint pt);
  afx_msg void OnDestroy();
  DECLARE_MESSAGE_MAP()
};

class CZoomSplitWnd : public CSplitWnd {
 public:
  CZoomSplitWnd() = default;
  ~CZoomSplitWnd() override;

  // orientation 0: a button at the end of column's horizontal bar; 1: at the end of row's
  // vertical bar.
  BOOL AddZoomButton(int row, int column, int orientation, UINT id, UINT normalBitmap, UINT pushedBitmap,
                     UINT disabledBitmap);
  // The first button with the id (column lists first, then row lists).
  void EnableButton(UINT id, BOOL enable);
  void RecalcLayout() override;

  std::vector<std::vector<CZoomBtn*>> m_columnButtons;
  std::vector<std::vector<CZoomBtn*>> m_rowButtons;
  ZoomCallback m_callback = nullptr;  // called with the splitter's parent and the button's id

 protected:
  afx_msg int OnCreate(LPCREATESTRUCT lpCreateStruct);
  afx_msg void OnDestroy();
  afx_msg LRESULT OnCtlColorBtn(WPARAM wParam, LPARAM lParam);
  DECLARE_MESSAGE_MAP()

 private:
  static int Forward(CWnd* splitter, UINT id);
  void DeleteButtons();
  // Places buttons at the end of bar (along x, or y when vertical) and shortens the bar.
  void PlaceButtons(CWnd* bar, std::vector<CZoomBtn*>& buttons, bool vertical);
};
