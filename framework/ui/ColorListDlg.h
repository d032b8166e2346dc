// A dialog of named colours: an owner-drawn list of the names with their swatches (several
// may be selected) and a button that gives the selected entries a colour chosen in the colour
// dialog. The editors' kind and instrument colour dialogs are this on their own templates.
#pragma once

#include <vector>

#include "platform/afx/ui/Dialog.h"
#include "platform/afx/ui/ListBox.h"

class CColorSwatchList : public CListBox {
 public:
  void DrawItem(LPDRAWITEMSTRUCT dis) override;
  void MeasureItem(LPMEASUREITEMSTRUCT mis) override;
  const std::vector<CString>* m_names = nullptr;
  const std::vector<COLORREF>* m_colours = nullptr;
};

class CColorListDlg : public CDialog {
 public:
  // The template holds the list box (owner-drawn fixed, extended selection, notifying) and the
  // button.
  CColorListDlg(UINT templateId, UINT listId, UINT pickId, CWnd* parent);
  BOOL OnInitDialog() override;

  // In: one entry per name; out after OK: their colours.
  std::vector<CString> m_names;
  std::vector<COLORREF> m_colours;

  // The selected entries take the colour (what the button does after its dialog's OK).
  void ColourSelection(COLORREF colour);

 protected:
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
  void UpdatePickButton();
  void OnPick();

  CColorSwatchList m_list;
  UINT m_listId, m_pickId;
};
