// The staff window's two repeat-number dialogs, both captioned "Repeat": a count with the
// caller's label (a repeat symbol's number), and the numbers 1 to 7 of an ending bracket with a
// measure count. The caller sets the members, runs DoModal and after IDOK reads them back.
#pragma once

#include "platform/afx/ui/Dialog.h"

inline constexpr UINT IDD_REPEAT_COUNT = 1077, IDD_REPEAT_ENDING = 1078, IDC_REPEAT_NUMBER = 1079, IDC_REPEAT_NUMBER_SPIN = 1088,
                      IDC_REPEAT_LABEL = 1089;
inline constexpr UINT IDC_ENDING_FIRST = 1080;  // "1" .. "6" are 1080 .. 1085, "7" is 1087
inline constexpr UINT IDS_REPEAT_MEASURE = 59473, IDS_REPEAT_NUMBER = 59474;

// The count both dialogs edit: typed into the edit or stepped by the spin, kept within
// minimum .. top.
class CRepeatNumberDlg : public CDialog {
 public:
  CRepeatNumberDlg(UINT id, int top, CWnd* parent) : CDialog(id, parent), m_nTop(top) {}
  BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;

  int m_nCount = 0;
  int m_nMinimum = 0;

 protected:
  // The edit's number: 0 (or no number) keeps the count, below the minimum the minimum, above
  // the top the top.
  void ReadCount();
  void ShowCount();
  int m_nTop;
};

class CRepeatCountDlg : public CRepeatNumberDlg {
 public:
  explicit CRepeatCountDlg(CWnd* parent = nullptr) : CRepeatNumberDlg(IDD_REPEAT_COUNT, 129, parent) {}
  BOOL OnInitDialog() override;
  void OnOK() override;

  CString m_strLabel;
};

class CRepeatEndingDlg : public CRepeatNumberDlg {
 public:
  explicit CRepeatEndingDlg(CWnd* parent = nullptr) : CRepeatNumberDlg(IDD_REPEAT_ENDING, 127, parent) {}
  BOOL OnInitDialog() override;
  void OnOK() override;

  // Bits 0 .. 6: the numbers 1 .. 7. A minimum of 0 leaves the count as given, not editable.
  BYTE m_endings = 1;
};
