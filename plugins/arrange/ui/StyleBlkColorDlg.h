// The style block colour dialog: the six section kinds as painted sample blocks in a list with
// images, and the colour of the chosen kind changed with the system's colour dialog. It edits a
// copy of the canvas's colours; the caller takes them after OK.
#pragma once

#include "platform/afx/ui/ComboBoxEx.h"
#include "platform/afx/ui/Dialog.h"

class CArrangeCanvas;

class CStyleBlkColorDlg : public CDialog {
 public:
  enum : UINT { IDD = 2005, IDC_LIST = 8040, IDC_COLOR_EDIT = 2011 };
  static constexpr int kKinds = 6;

  explicit CStyleBlkColorDlg(CWnd* parent = nullptr) : CDialog(IDD, parent) {}

  // Set before DoModal: the kinds' names, colours, font and painting come from it.
  CArrangeCanvas* m_canvas = nullptr;
  // One colour per section kind: the dialog's result.
  COLORREF m_colours[kKinds] = {};

  CComboBoxEx& List() { return m_list; }

 protected:
  BOOL OnInitDialog() override;
  void DoDataExchange(CDataExchange* dx) override;
  void OnColorEdit();
  DECLARE_MESSAGE_MAP()

 private:
  // The list's images painted again from the colours, item `selected` chosen.
  void BuildList(int selected);

  CComboBoxEx m_list;
  CImageList m_images;
};
