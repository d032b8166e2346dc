// The Wave Editor Setting dialog: the list of outside wave editor programs and the one in use.
// It edits the caller's list and choice only on OK.
#pragma once

#include <string>
#include <vector>

#include "framework/ui/ExtentListBox.h"
#include "platform/afx/ui/Dialog.h"
#include "platform/win32/Export.h"

ZEP_PUBLIC_BEGIN(zep_dialogs)

class CWaveEditorDlg : public CDialog {
 public:
  enum { IDD = 142 };
  enum : UINT { kList = 1003, kAdd = 1056, kDelete = 1057, IDS_NOT_A_PROGRAM = 1022 };

  CWaveEditorDlg(std::vector<std::string>* editors, int* selected, CWnd* parent = nullptr);
  BOOL OnInitDialog() override;
  void DoDataExchange(CDataExchange* pDX) override;
  void OnOK() override;

 protected:
  afx_msg void OnAdd();
  afx_msg void OnDelete();
  DECLARE_MESSAGE_MAP()

 private:
  std::vector<std::string>* m_editors;
  int* m_selected;
  CExtentListBox m_list;
};

// Runs the dialog with this library's resources first; on IDOK the list and choice are renewed.
INT_PTR RunWaveEditorDlg(std::vector<std::string>* editors, int* selected, CWnd* parent);

ZEP_PUBLIC_END(zep_dialogs)
