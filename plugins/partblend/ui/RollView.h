// The base of the mixer's two panes: its control windows walked by the arrow keys over two tables
// of their identifiers (the row table's neighbours lie side by side, the column table's one above
// the other), wrapping at both ends and passing over a control whose window is missing or hidden;
// the step commands for the current control; the scrolling of the pane's canvas (the vertical
// bar is the splitter's, shared by both panes).
#pragma once

#include <vector>

#include "platform/afx/ui/GdiObject.h"
#include "platform/afx/ui/Wnd.h"
#include "plugins/partblend/doc/IPartBlendDoc.h"
#include "plugins/partblend/ui/MixControls.h"

class CBaseCtl;

class CRollView : public CWnd {
 public:
  void SetNavigationTables(std::vector<int> rows, std::vector<int> columns);
  // The current control's place in a table; false when there is none or it is not there.
  bool FindCurrentIndex(const std::vector<int>& table, int* index) const;
  // An arrow key (VK_LEFT and VK_RIGHT walk the row table, VK_UP and VK_DOWN the column table):
  // the next shown control window of the table gets the keyboard; FALSE when none did.
  BOOL MoveFocus(UINT key);
  // The arrow and step commands for the pane's current control; FALSE when not taken.
  BOOL Navigate(UINT command);
  // The control that is current in the pane (0 for none).
  int CurrentControl() const { return m_current; }
  bool HasNavigation() const { return !m_rows.empty(); }
  // The control window of an identifier of the pane (null for another).
  virtual CBaseCtl* Control(int id) = 0;
  // What the status line says of a control of the pane: its name and value, empty for another.
  virtual CString StatusText(int id) const = 0;
  // After a size change: the ranges, pages and positions for a client of cx by cy pixels.
  virtual void UpdateScrollRanges(int cx, int cy);
  // The shared bar moves so that the control is shown whole from top to bottom.
  virtual void ScrollIntoViewVert(CWnd* control);
  // The channel pane moves sideways so that the selected strip is shown whole.
  virtual void ScrollIntoViewHorz(CWnd*) {}
  // The channel pane scrolls sideways when its strips do not fit; both panes scroll up and
  // down when they are lower than their controls.
  mixcontrols::ScrollAxis m_scroll, m_vscroll;

 protected:
  // The control windows placed at their canvas rectangles less the scroll.
  virtual void PlaceControls() = 0;
  // The pane's picture in client coordinates; the paint draws it into a memory picture of the
  // part to paint first (straight into the window when none can be made), and erases nothing.
  virtual void DrawContent(CDC& dc) {}
  afx_msg void OnPaint();
  afx_msg BOOL OnEraseBkgnd(CDC* dc);
  // The wheel over the pane scrolls nothing while the keys act on one of its controls; else it
  // goes on to the window above.
  afx_msg BOOL OnMouseWheel(UINT flags, short delta, CPoint point);
  // The control's text on the status line of the mixer's window.
  void ShowStatus(int id);
  // A bar's range, page and position for an axis of which `shown` pixels are seen.
  static SCROLLINFO ScrollInfo(const mixcontrols::ScrollAxis& axis, int shown);
  void ScrollTo(int position);
  void ScrollToVert(int position);
  afx_msg void OnSize(UINT type, int cx, int cy);
  afx_msg void OnHScroll(UINT code, UINT position, CScrollBar* bar);
  afx_msg void OnVScroll(UINT code, UINT position, CScrollBar* bar);
  CScrollBar* GetScrollBarCtrl(int bar) const override;
  afx_msg LRESULT OnCurrentControl(WPARAM, LPARAM);
  DECLARE_MESSAGE_MAP()

  // The font of the pane's texts and program displays: Arial, 10 pixels, normal weight.
  void CreateTextFont();
  CFont m_font;
  IPartBlendDoc* m_document = nullptr;
  // The control the keys act on (0 for none).
  int m_current = 0;
  std::vector<int> m_rows, m_columns;
};
