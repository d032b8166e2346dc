// The editors' toolbars: the interval bar (a labelled number box with a spin button), the
// tool-tip toolbar with its own tips and the MIDI channel box, and the font the bars use.
#pragma once

#include "framework/ui/TimeEdit.h"
#include "platform/afx/ui/Frame.h"

// (Re)creates a font for a window: the Japanese face for Japanese users, the other face else.
void CreateLocalizedFont(CFont* font, int points, CWnd* wnd, int weight, LPCSTR japaneseFace, LPCSTR otherFace);

class CIntervalEdit : public CFontEdit {
 public:
  afx_msg void OnKillFocus(CWnd* pNewWnd);

 protected:
  DECLARE_MESSAGE_MAP()
};

class CIntervalBar : public CToolBar {
 public:
  // Label, edit and spin button right of the last button; FALSE when one cannot be made.
  BOOL CreateControls(UINT editId, UINT spinId);
  int GetInterval() const;
  void SetInterval(int interval);
  BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;
  CSize CalcFixedLayout(BOOL bStretch, BOOL bHorz) override;

  CIntervalEdit m_edit;
  CSpinButtonCtrl m_spin;
  CStatic m_label;
  CFont m_font;
  UINT m_spinId = 0;
};

class CToolTipToolBar : public CToolBar {
 public:
  // The channel box ("1 ch" .. "16 ch", on the first) right of the last button.
  BOOL CreateChannelCombo(UINT id, CFont* font);
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

  BOOL m_bTipsMade = FALSE;
  CToolTipCtrl m_tips;
  CComboBox m_channels;
};

// The channel box's selection (0 for channel 1); -1 without a selection or a window.
int GetComboCurSel(CToolTipToolBar* bar);
BOOL SetComboCurSel(CToolTipToolBar* bar, int index);
