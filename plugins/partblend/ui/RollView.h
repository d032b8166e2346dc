// The base of the mixer's two panes: its control windows walked by the arrow keys over two tables
// of their identifiers (the row table's neighbours lie side by side, the column table's one above
// the other), wrapping at both ends and passing over a control whose window is missing or hidden.
#pragma once

#include <vector>

#include "platform/afx/ui/Wnd.h"

class CRollView : public CWnd {
 public:
  void SetNavigationTables(std::vector<int> rows, std::vector<int> columns);
  // The current control's place in a table; false when there is none or it is not there.
  bool FindCurrentIndex(const std::vector<int>& table, int* index) const;
  // An arrow key (VK_LEFT and VK_RIGHT walk the row table, VK_UP and VK_DOWN the column table):
  // the next shown control window of the table gets the keyboard; FALSE when none did.
  BOOL MoveFocus(UINT key);
  // The control that is current in the pane (0 for none).
  virtual int CurrentControl() const = 0;
  bool HasNavigation() const { return !m_rows.empty(); }

 protected:
  std::vector<int> m_rows, m_columns;
};
