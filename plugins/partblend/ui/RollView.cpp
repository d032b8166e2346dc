#include "plugins/partblend/ui/RollView.h"

#include <algorithm>

#include "plugins/partblend/ui/MixControls.h"

void CRollView::SetNavigationTables(std::vector<int> rows, std::vector<int> columns) {
  m_rows = std::move(rows);
  m_columns = std::move(columns);
}

bool CRollView::FindCurrentIndex(const std::vector<int>& table, int* index) const {
  const int current = CurrentControl();
  const auto at = std::find(table.begin(), table.end(), current);
  if (current == 0 || at == table.end()) return false;
  *index = static_cast<int>(at - table.begin());
  return true;
}

BOOL CRollView::MoveFocus(UINT key) {
  const std::vector<int>& table = key == VK_LEFT || key == VK_RIGHT ? m_rows : m_columns;
  int index = 0;
  if (!FindCurrentIndex(table, &index)) return FALSE;
  const int length = static_cast<int>(table.size());
  for (int tries = 0; tries < length; ++tries) {
    index = mixcontrols::NextIndex(key, index, length);
    CWnd* control = GetDlgItem(table[static_cast<size_t>(index)]);
    if (control && control->IsWindowVisible()) {
      control->SetFocus();
      return TRUE;
    }
  }
  return FALSE;
}
