// The printed score's song information ("Title/Composer/Arranger Setup") and the count and unit
// of a tuplet about to be made. Both are plain modal dialogs: set the members, run DoModal, and
// after IDOK read them back.
#pragma once

#include "platform/afx/ui/Dialog.h"

inline constexpr UINT IDD_SONG_INFO = 1044, IDC_SONG_TITLE = 1088, IDC_SONG_COMPOSER = 5211, IDC_SONG_ARRANGER = 1090;
inline constexpr UINT IDD_TUPLET = 1015, IDC_TUPLET_NOTES = 1053, IDC_TUPLET_UNIT = 1054;

class CSongInfoDlg : public CDialog {
 public:
  explicit CSongInfoDlg(CWnd* parent = nullptr) : CDialog(IDD_SONG_INFO, parent) {}

  CString m_strArranger;
  CString m_strComposer;
  CString m_strTitle;

 protected:
  void DoDataExchange(CDataExchange* pDX) override;
};

class CTupletDlg : public CDialog {
 public:
  explicit CTupletDlg(CWnd* parent = nullptr) : CDialog(IDD_TUPLET, parent) {}

  BOOL OnInitDialog() override;
  void OnOK() override;

  CComboBox m_unitBox;
  CComboBox m_noteBox;
  // In: the note box shows entry index - 1. Out (OK): the note box's entry + 1, so a tuplet of
  // index + 2 notes.
  int m_nNoteCount = 1;
  // Out (OK): 0 "Whole", 1 "Half", 2 quarter ... 5 thirty-second.
  int m_nUnit = 0;

 protected:
  void DoDataExchange(CDataExchange* pDX) override;
};
