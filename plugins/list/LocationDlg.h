// The "Insert" dialog: a song position as measure, beat and clock, asked before a paste.
#pragma once

#include "framework/ui/TimeEdit.h"
#include "platform/afx/ui/Dialog.h"

class CLocationDlg : public CDialog {
 public:
  static constexpr UINT kTemplate = 7015;
  CLocationDlg(CPlugSysDoc* doc, int location, CWnd* parent = nullptr)
      : CDialog(kTemplate, parent), m_group(doc), m_location(location) {}
  BOOL OnInitDialog() override;
  void OnOK() override;
  int GetLocation() const { return m_location; }

 private:
  CTimeEditGroup m_group;
  int m_location;
};
