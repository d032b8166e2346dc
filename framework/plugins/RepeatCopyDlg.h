// The framework's repeat dialog for copying a range of the song: the Repeat dialog with "Insert
// as a Link Block", which a derived window's repeat step reads; 0 closes the dialog, 1 keeps it
// open and any other result is reported as a failed command.
#pragma once

#include "framework/plugins/RepeatDlg.h"

inline constexpr UINT IDC_REPEAT_AS_LINK = 1060;

class CRepeatCopyDlg : public CRepeatDlg {
 public:
  CRepeatCopyDlg(CPlugSysDoc* document, LPCTSTR title, CWnd* parent = nullptr);

  // The copying itself, with From, To and the insert location in ticks.
  virtual int RepeatCopy(int from, int to, int insert) { return E_FAIL; }

  BOOL OnInitDialog() override;
  void DoDataExchange(CDataExchange* pDX) override;
  int RepeatEvents(int start, int end, int insert) override;

  BOOL m_insertAsLink = FALSE;
};
