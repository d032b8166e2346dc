// The "Repeat Mark" dialog: a repeat or navigation mark's kind, its count and, for a volta
// mark, its numbers. On OK the record holds the edited 8-byte mark.
#pragma once

#include "interfaces/MPTypes.h"
#include "platform/afx/ui/Dialog.h"

class CRepeatMarkDlg : public CDialog {
 public:
  static constexpr UINT kTemplate = 12006;
  // The record is edited in place; its data (task memory) are replaced on OK.
  CRepeatMarkDlg(tagMPEVENT* record, CWnd* parent);
  BOOL OnInitDialog() override;
  void OnOK() override;
  void DoDataExchange(CDataExchange* dx) override;

 protected:
  afx_msg void OnKindChange();
  DECLARE_MESSAGE_MAP()

 private:
  void ShowKind();
  tagMPEVENT* m_record;
  int m_kind = 0;
  int m_count = 0;
  BYTE m_byte5 = 60;
};
