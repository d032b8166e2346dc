// The drum view: the piano roll's view with the instrument pane in place of the keyboard, the
// drum grid in place of the note pane and the layout box in the corner; vertical positions map
// to notes through the instrument pane's rows. It opens around note 31 with rows 23 pixels high
// and keeps its settings in "DrumView Setup".
#pragma once

#include "framework/ui/ChildHostWnd.h"
#include "plugins/drum/DrumInstWnd.h"
#include "plugins/drum/DrumRollWnd.h"
#include "plugins/piano/PianoView.h"

class CDrumView;

// The corner box: "Layout n" of the instrument pane's current layout over its bitmap, and the
// button that opens the Inst Layout menu.
class CDrumLayoutBox : public CChildHostWnd {
 public:
  CDrumView* m_view = nullptr;

 protected:
  afx_msg void OnPaint();
  afx_msg void OnLButtonDown(UINT flags, CPoint point);
  void DrawBitmap(CDC* pDC, UINT id, int x, int y);
  DECLARE_MESSAGE_MAP()
};

class CDrumView : public CPianoView {
  DECLARE_DYNCREATE(CDrumView)
 public:
  CDrumView();
  ~CDrumView() override;

  void OnInitialUpdate() override;
  void OnUpdate(CView* sender, LPARAM hint, CObject* hintObject) override;
  BOOL CreatePanes() override;
  int SetCurrentBlock(POSITION track, POSITION block) override;
  int HostToolCode(int index) const override;
  int GetDefaultZoomY() const override { return 14; }
  LPCTSTR GetSettingsSection() const override;
  void ScrollToPitch(int pitch) override;
  // Up and down go a row (an octave: twelve rows) in the instrument pane's order.
  BOOL MoveCursor(UINT command) override;

  CDrumRollWnd* Grid() const { return static_cast<CDrumRollWnd*>(m_pMainPane); }
  CDrumInstWnd* Instruments() const { return static_cast<CDrumInstWnd*>(m_pLeftPane); }
  // The corner box, which the scrolling view owns.
  CDrumLayoutBox* LayoutBox() const { return static_cast<CDrumLayoutBox*>(m_pCornerWnd); }

 protected:
  // The layout box where the corner above the instruments is too low to show it: at the
  // foot of the instrument column.
  void PlaceLayoutBox();
  afx_msg void OnSize(UINT type, int cx, int cy);
  afx_msg void OnShowLayout(UINT id);
  afx_msg void OnAssignLayout(UINT id);
  afx_msg void OnResetLayout(UINT id);
  DECLARE_MESSAGE_MAP()
};
