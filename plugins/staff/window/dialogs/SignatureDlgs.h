// The two small dialogs of the staff window's signature commands: a clef change and a key or
// time signature change at a measure. They only carry values: the caller fills them, runs them
// and reads them back after OK.
#pragma once

#include "platform/afx/ui/Dialog.h"

inline constexpr UINT IDD_CLEF = 1030, IDC_CLEF_LIST = 1048, IDD_KEY_TIME = 1090, IDC_NUMERATOR = 1091,
                      IDC_NUMERATOR_SPIN = 1092, IDC_DENOMINATOR = 1093, IDC_KEY = 1094, IDC_MEASURE = 1095,
                      IDC_MEASURE_SPIN = 1096;

class CClefDlg : public CDialog {
 public:
  explicit CClefDlg(CWnd* parent = nullptr) : CDialog(IDD_CLEF, parent) {}
  BOOL OnInitDialog() override;
  void DoDataExchange(CDataExchange* pDX) override;

  int m_clef = 0;     // 0 treble, 1 bass, 2 alto, 3 tenor
  int m_measure = 2;  // a clef change never stands in the first measure

 protected:
  afx_msg void OnClefChanged();
  DECLARE_MESSAGE_MAP()
};

class CKeyTimeSigDlg : public CDialog {
 public:
  explicit CKeyTimeSigDlg(CWnd* parent = nullptr) : CDialog(IDD_KEY_TIME, parent) {}
  BOOL OnInitDialog() override;
  void DoDataExchange(CDataExchange* pDX) override;

  int m_measure = 1;
  BYTE m_numerator = 1;
  int m_denominator = -1;  // the exponent of 2; -1 none chosen
  int m_key = -1;          // 7 minus the flats or plus the sharps; -1 none chosen
};
