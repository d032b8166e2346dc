// The Instrument Color dialog: the rows' names with their colour swatches; "Color..." gives
// the selected rows a colour chosen in the colour dialog.
#pragma once

#include <vector>

#include "platform/afx/ui/Dialog.h"
#include "platform/afx/ui/ListBox.h"

class CInstrumentColorList : public CListBox {
 public:
  void DrawItem(LPDRAWITEMSTRUCT dis) override;
  void MeasureItem(LPMEASUREITEMSTRUCT mis) override;
  const std::vector<CString>* m_names = nullptr;
  const std::vector<COLORREF>* m_colours = nullptr;
};

class CInstrumentColorDlg : public CDialog {
 public:
  explicit CInstrumentColorDlg(CWnd* parent);
  BOOL OnInitDialog() override;

  // In: one entry per row; out after OK: the rows' colours.
  std::vector<CString> m_names;
  std::vector<COLORREF> m_colours;

  // The selected rows take the colour (what "Color..." does after its dialog's OK).
  void ColourSelection(COLORREF colour);

 protected:
  void UpdatePickButton();
  afx_msg void OnSelChange();
  afx_msg void OnPick();
  DECLARE_MESSAGE_MAP()

  CInstrumentColorList m_list;
};
