// The staff window's About box: the plug-in's version text above its notice lines. The caller
// sets the text and runs DoModal; OK closes it.
#pragma once

#include "platform/afx/ui/Dialog.h"
#include "plugins/staff/plugin/StaffIds.h"

class CStaffAboutDlg : public CDialog {
 public:
  explicit CStaffAboutDlg(CWnd* parent = nullptr) : CDialog(zep::staff::IDD_ABOUT, parent) {}

  CString m_version;

 protected:
  void DoDataExchange(CDataExchange* pDX) override {
    CDialog::DoDataExchange(pDX);
    DDX_Text(pDX, zep::staff::IDC_ABOUT_TEXT, m_version);
  }
};
