// The list dialog of windows (dialog 149 "Window"): the names given, one chosen by "Open" or a
// double click; the frames use it for the songs and the plug-in windows beyond the nine of the
// Window menu.
#pragma once

#include <string>
#include <vector>

#include "platform/afx/ui/Dialog.h"

inline constexpr UINT IDD_WINDOW_LIST = 149, IDC_WINDOW_LIST = 1003;

class CWindowListDlg : public CDialog {
 public:
  CWindowListDlg(const std::vector<std::string>& names, int selected, CWnd* parent);
  BOOL OnInitDialog() override;
  void OnOK() override;
  // The chosen entry after OK, -1 when none.
  int Selection() const { return m_selection; }

 protected:
  DECLARE_MESSAGE_MAP()

 private:
  std::vector<std::string> m_names;
  int m_selection;
};
