// The measure dialog: empty measures of their own time signature inserted into the whole song,
// or a range of measures deleted from it, as one undoable step.
#pragma once

#include "platform/afx/ui/Dialog.h"
#include "platform/win32/Export.h"

ZEP_PUBLIC_BEGIN(zep_dialogs)

class ISongEditing;

class CMeasureDlg : public CDialog {
 public:
  enum { IDD = 13012 };
  enum : UINT {
    kFrom = 1024, kTo = 1025, kNumerator = 1026, kCount = 1027, kFromSpin = 1040, kToSpin = 1041,
    kNumeratorSpin = 1042, kCountSpin = 1043, kDenominator = 1055
  };
  enum : UINT { IDS_INSERT_MEASURE = 1020, IDS_DELETE_MEASURE = 1021, IDS_COMMAND_FAILED = 61705 };

  CMeasureDlg(ISongEditing* song, bool insert, CWnd* parent = nullptr);
  BOOL OnInitDialog() override;
  void OnOK() override;
  void DoDataExchange(CDataExchange* pDX) override;

  int m_from = 1, m_to = 2, m_numerator = 4, m_count = 1;
  int m_denominator = 2;  // the list's index: "1" to "32", as a power of two

 protected:
  afx_msg void OnFromSpin(NMHDR* nm, LRESULT* result);
  afx_msg void OnToSpin(NMHDR* nm, LRESULT* result);
  DECLARE_MESSAGE_MAP()

 private:
  int Field(UINT id) const;
  void SetField(UINT id, int value);
  ISongEditing* m_song;
  bool m_insert;
};

// Runs the dialog with this library's resources first.
INT_PTR RunMeasureDlg(ISongEditing* song, bool insert, CWnd* parent);

ZEP_PUBLIC_END(zep_dialogs)
