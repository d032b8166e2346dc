// The base of the editors' Repeat dialog: a source range ("From", "To"), an insert location and
// a number of repeats, the three times kept in order while the user spins them; OK hands them
// to the apply operation of a derived class (mode 0 RepeatEvents, else RepeatAlternate).
#pragma once

#include <memory>

#include "framework/doc/PlugSysDoc.h"
#include "framework/ui/TimeEdit.h"
#include "platform/afx/String.h"
#include "platform/afx/ui/Controls.h"
#include "platform/afx/ui/Dialog.h"

inline constexpr UINT IDD_REPEAT = 13020, IDC_REPEAT_COUNT = 13039, IDC_REPEAT_COUNT_SPIN = 13040;
// Posted by a spin of "From" (wParam 0) or "To" (wParam 1).
inline constexpr UINT WM_REPEAT_ORDER = 0x497;
// The repeat dialog's messages.
inline constexpr UINT IDS_REPEAT_NO_EVENT = 2000, IDS_REPEAT_NO_SELECTED = 2001, IDS_REPEAT_BAD_RANGE = 2002;

class CRepeatDlg : public CDialog {
 public:
  CRepeatDlg(CPlugSysDoc* document, LPCTSTR title, BYTE mode, CWnd* parent = nullptr);
  ~CRepeatDlg() override;

  // Results: 0 done (the dialog closes), above 0 stay open, below 0 failure (reported, closes).
  virtual int RepeatEvents(int start, int end, int insert) { return E_FAIL; }
  virtual int RepeatAlternate(int start, int end, int insert) { return E_FAIL; }

  BOOL OnInitDialog() override;
  void OnOK() override;
  void DoDataExchange(CDataExchange* pDX) override;
  BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;

  CSpinButtonCtrl m_countSpin;
  DWORD m_repeatCount = 1;
  int m_givenStart = -1;
  int m_givenEnd = -1;
  std::unique_ptr<CTimeEditGroup> m_timeFields;
  CPlugSysDoc* m_pDoc;
  CString m_title;
  BYTE m_mode;

 protected:
  // Keeps From <= To and the insert location not before the time just spun.
  afx_msg LRESULT OnOrderTimes(WPARAM which, LPARAM);
  DECLARE_MESSAGE_MAP()
};
